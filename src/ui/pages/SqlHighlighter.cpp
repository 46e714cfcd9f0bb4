/*
 * Colours SQL text in a document by keeping an ordered list of pattern-and-format rules built once
 * in the constructor. Qt calls highlightBlock for each block. The rules are applied there in list
 * order, so a later rule's colour overwrites an earlier one on the same characters.
 */
#include "ui/pages/SqlHighlighter.h"

#include <QFont>

namespace tabulex::ui {

namespace {

QTextCharFormat Format(const QColor& colour, bool bold = false, bool italic = false) {
    QTextCharFormat format;
    format.setForeground(colour);
    if (bold)
        format.setFontWeight(QFont::Bold);
    format.setFontItalic(italic);
    return format;
}

// The \b anchors keep words such as "selection" or "updated" from matching.
const char* const kKeywords =
    "\\b(select|distinct|top|percent|from|where|and|or|not|in|is|null|like|between|exists|"
    "inner|left|right|outer|join|on|as|group|by|order|asc|desc|having|union|all|transform|"
    "pivot|parameters|insert|into|values|update|set|delete|create|table|drop|alter|index|"
    "case|when|then|else|end|with|true|false)\\b";

} // namespace

TSqlHighlighter::TSqlHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
    using P = QRegularExpression;
    FRules.push_back({P(kKeywords, P::CaseInsensitiveOption), Format(Qt::darkBlue, true)});
    FRules.push_back({P("\\b\\d+(\\.\\d+)?\\b"), Format(Qt::darkMagenta)});
    FRules.push_back({P("\\[[^\\]]*\\]"), Format(Qt::darkCyan)});
    // Strings may be quoted with ', " or #, and each form ends at the next matching mark.
    FRules.push_back({P("'[^']*'|\"[^\"]*\"|#[^#]*#"), Format(Qt::darkRed)});
    // Added last, so everything after "--" on the line is green, even inside quotes.
    FRules.push_back({P("--[^\\n]*"), Format(Qt::darkGreen, false, true)});
}

// Patterns see only the current block's text, so a string or bracket spanning lines is not
// coloured past its first line.
void TSqlHighlighter::highlightBlock(const QString& text) {
    // Later rules win: a key word inside a string or a comment takes the string's colour.
    for (const TRule& rule : FRules)
        for (auto it = rule.Pattern.globalMatch(text); it.hasNext();) {
            auto match = it.next();
            setFormat(static_cast<int>(match.capturedStart()),
                      static_cast<int>(match.capturedLength()), rule.Format);
        }
}

} // namespace tabulex::ui
