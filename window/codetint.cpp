/*
 * Colours each block's codes with one shared format, built from the view's palette at construction
 * and rebuilt before rehighlighting when that palette changes.
 */
#include "codetint.h"

#include "visibletext.h"

#include <QEvent>
#include <QPalette>
#include <QPlainTextEdit>

CodeTint::CodeTint(QPlainTextEdit *view) : QSyntaxHighlighter(view->document()), m_view(view)
{
    takeColours();
    // The highlighter is attached to the document, but palette changes are delivered to the view.
    view->installEventFilter(this);
}

QColor CodeTint::tint(const QPalette &palette)
{
    QColor tint = palette.color(QPalette::Active, QPalette::Link);
    tint.setAlphaF(0.25f);
    return tint;
}

bool CodeTint::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::PaletteChange) {
        takeColours();
        // Blocks already highlighted keep their own copy of the old format until they are
        // highlighted again.
        rehighlight();
    }
    return QSyntaxHighlighter::eventFilter(watched, event);
}

void CodeTint::takeColours()
{
    m_code.setForeground(m_view->palette().color(QPalette::Active, QPalette::Text));
    m_code.setBackground(tint(m_view->palette()));
}

void CodeTint::highlightBlock(const QString &text)
{
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (visibletext::isCodeAt(text, at))
            setFormat(int(at), int(visibletext::codeLength), m_code);
    }
}
