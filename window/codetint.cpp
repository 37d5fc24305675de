#include "codetint.h"

#include "visibletext.h"

#include <QPalette>

CodeTint::CodeTint(QTextDocument *document, const QPalette &palette) : QSyntaxHighlighter(document)
{
    m_code.setForeground(palette.color(QPalette::Active, QPalette::Text));
    m_code.setBackground(tint(palette));
}

QColor CodeTint::tint(const QPalette &palette)
{
    QColor tint = palette.color(QPalette::Active, QPalette::Link);
    tint.setAlphaF(0.25f);
    return tint;
}

void CodeTint::highlightBlock(const QString &text)
{
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (visibletext::isCodeAt(text, at))
            setFormat(int(at), int(visibletext::codeLength), m_code);
    }
}
