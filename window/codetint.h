#pragma once

#include <QColor>
#include <QSyntaxHighlighter>

// Puts every code of a hidden character ("⟨1B⟩") in a document on a tint of its
// own, so that it never reads as the text it looks like, in the text's colour,
// as readable on a dark palette as on a light one.
class CodeTint : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    CodeTint(QTextDocument *document, const QPalette &palette);

    // The tint, over whatever the background is.
    static QColor tint(const QPalette &palette);

protected:
    void highlightBlock(const QString &text) override;

private:
    QTextCharFormat m_code;
};
