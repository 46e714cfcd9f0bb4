/*
 * Builds read-only text viewer dialogs for a file, the log or any given text, with colouring
 * chosen by file extension. HighlighterFor maps an extension to a language name. NewHighlighter
 * attaches either the query page's SQL highlighter or a TPatternHighlighter with
 * regular-expression rules for that language. ForFile reads at most kMaxViewedBytes, decodes them
 * and notes how much was left out, and ForLog scrolls to the end. Each factory returns a dialog
 * for the caller to show.
 */
#include "ui/viewer/TextViewers.h"

#include "platform/CodePage.h"
#include "ui/pages/SqlHighlighter.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QVBoxLayout>
#include <vector>

namespace tabulex::ui {

namespace {

// This is 4 MiB, the most of any file that is read into a viewer.
constexpr qint64 kMaxViewedBytes = 4 * 1024 * 1024;

//! Colours the patterns of one language: comments, strings, keywords and tags or keys.
class TPatternHighlighter : public QSyntaxHighlighter {
public:
    TPatternHighlighter(QTextDocument* document, const QString& language)
        : QSyntaxHighlighter(document) {
        // Rules run in the order added, and a later match recolours text an earlier one set, which
        // is why comments and strings are added last.
        auto add = [this](const char* pattern, const QColor& colour, bool bold = false,
                          QRegularExpression::PatternOptions options = {}) {
            QTextCharFormat format;
            format.setForeground(colour);
            if (bold)
                format.setFontWeight(QFont::Bold);
            FRules.push_back({QRegularExpression(pattern, options), format});
        };
        const QColor keyword(0, 0, 160), text(160, 0, 0), comment(0, 128, 0), name(128, 0, 128);
        // Any other language name leaves the rule list empty.
        if (language == "XML") {
            add(R"(</?[\w:.-]+|/?>)", keyword, true);
            add(R"(\b[\w:.-]+(?==))", name);
            add(R"("[^"]*"|'[^']*')", text);
            // Each line is matched on its own, so only comments that open and close on one line
            // are coloured.
            add(R"(<!--.*?-->)", comment);
        } else if (language == "JavaScript") {
            add(R"(\b(true|false|null)\b)", keyword, true);
            add(R"(-?\b\d+(\.\d+)?([eE][+-]?\d+)?\b)", name);
            add(R"("(\\.|[^"\\])*")", text);
        } else if (language == "INI") {
            add(R"(^\s*\[[^\]]*\])", keyword, true);
            // A key is the text before '=' on a line that doesn't start with ';' or '['.
            add(R"(^[^=;\[]+(?==))", name);
            add(R"(^\s*;.*$)", comment);
        } else if (language == "Batch") {
            add(R"(\b(echo|set|if|else|goto|call|exit|rem|for|in|do|not|exist)\b)", keyword, true,
                QRegularExpression::CaseInsensitiveOption);
            add(R"("[^"]*")", text);
            add(R"(^\s*(rem|::).*$)", comment, false, QRegularExpression::CaseInsensitiveOption);
        }
    }

protected:
    void highlightBlock(const QString& block) override {
        // Each rule scans the whole line with globalMatch and formats every match it finds.
        for (const auto& [pattern, format] : FRules)
            for (auto match = pattern.globalMatch(block); match.hasNext();) {
                const auto found = match.next();
                setFormat(static_cast<int>(found.capturedStart()),
                          static_cast<int>(found.capturedLength()), format);
            }
    }

private:
    std::vector<std::pair<QRegularExpression, QTextCharFormat>> FRules;
};

//! SQL is coloured as the query page colours it, so the two read the same.
void NewHighlighter(QTextDocument* document, const QString& language) {
    // A TPatternHighlighter is parented to the document through QSyntaxHighlighter, so the new
    // object needs no other owner.
    if (language == "SQL")
        new TSqlHighlighter(document);
    else
        new TPatternHighlighter(document, language);
}

} // namespace

QString HighlighterFor(const QString& fileName) {
    // The suffix is lowercased, so "DATA.JSON" gets the JavaScript rules; an unknown or missing
    // extension returns an empty name and no colouring.
    const QString extension = QFileInfo(fileName).suffix().toLower();
    if (extension == "xml")
        return "XML";
    if (extension == "json")
        return "JavaScript";
    if (extension == "sql")
        return "SQL";
    if (extension == "ini")
        return "INI";
    if (extension == "bat" || extension == "sh")
        return "Batch";
    return {};
}

TTextViewerForm::TTextViewerForm(QWidget* parent, const QString& caption, const QString& text,
                                 const char* editName)
    : QDialog(parent), FEditor(new QPlainTextEdit(this)) {
    setWindowTitle(caption);
    // editName names the editor object, so that each kind of viewer's editor can be found by name.
    FEditor->setObjectName(editName);
    FEditor->setReadOnly(true);
    // No wrapping and a fixed font keep the columns of exported text aligned.
    FEditor->setLineWrapMode(QPlainTextEdit::NoWrap);
    FEditor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    FEditor->setPlainText(text);
    auto* close = new QPushButton("Close", this);
    close->setObjectName("btnClose");
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FEditor);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    resize(720, 480);
}

TTextViewerForm* TTextViewerForm::ForFile(QWidget* parent, const QString& fileName) {
    QFile file(fileName);
    QString text;
    // If the file can't be opened, a viewer is still made and shows the error instead of the
    // content.
    if (file.open(QIODevice::ReadOnly)) {
        // An export can be gigabytes; a viewer shows its head rather than filling memory.
        // Exports may be UTF-16 or carry a byte-order mark; the platform reads them all.
        const QByteArray head = file.read(kMaxViewedBytes);
        text = QString::fromStdString(DecodeTextBytes(
            std::string_view(head.constData(), static_cast<std::size_t>(head.size()))));
        // The note gives the full size: a 10 MiB file reports 10485760 bytes, of which 4194304 are
        // shown.
        if (file.size() > kMaxViewedBytes)
            text += QString("\n... (%1 bytes in all; the first %2 are shown)")
                        .arg(file.size())
                        .arg(kMaxViewedBytes);
    } else
        text = "Can not read " + fileName + ": " + file.errorString();
    auto* viewer = new TTextViewerForm(parent, fileName, text, "edtFileContent");
    // The language is kept on the viewer; an empty one means plain text.
    viewer->FHighlighting = HighlighterFor(fileName);
    if (!viewer->FHighlighting.isEmpty())
        NewHighlighter(viewer->FEditor->document(), viewer->FHighlighting);
    return viewer;
}

TTextViewerForm* TTextViewerForm::ForLog(QWidget* parent, const QString& logText) {
    auto* viewer = new TTextViewerForm(parent, "Log", logText);
    // The log opens at its last line.
    viewer->FEditor->moveCursor(QTextCursor::End);
    return viewer;
}

TTextViewerForm* TTextViewerForm::ForText(QWidget* parent, const QString& text) {
    return new TTextViewerForm(parent, "Text", text);
}

} // namespace tabulex::ui
