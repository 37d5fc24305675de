#pragma once

#include <QColor>
#include <QSyntaxHighlighter>

class QPlainTextEdit;

// Puts every code of a hidden character ("⟨1B⟩") in a view's text on a tint of
// its own, so that it never reads as the text it looks like, in the text's
// colour, as readable on a dark palette as on a light one, and again when the
// palette changes while the view is open.
class CodeTint : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    explicit CodeTint(QPlainTextEdit *view);

    // The tint, over whatever the background is.
    static QColor tint(const QPalette &palette);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void highlightBlock(const QString &text) override;

private:
    void takeColours();

    QPlainTextEdit *m_view;
    QTextCharFormat m_code;
};
