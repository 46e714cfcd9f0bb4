#pragma once

// The small read-only viewers: a file with highlighting chosen by its extension, the log
// kept in memory, and any text.

#include <QDialog>
#include <QString>

class QPlainTextEdit;

namespace tabulex::ui {

//! The highlighting a file viewer uses for a file: "XML", "JavaScript", "SQL", "INI",
//! "Batch" (also for shell scripts) or "" (by the extension in lower case).
QString HighlighterFor(const QString& fileName);

//! A read-only text window (memLog, or edtFileContent for files) with a Close button.
class TTextViewerForm : public QDialog {
    Q_OBJECT
public:
    TTextViewerForm(QWidget* parent, const QString& caption, const QString& text,
                    const char* editName = "memLog");
    QPlainTextEdit* Editor() const { return FEditor; }
    //! The highlighting in use ("" for none).
    const QString& Highlighting() const { return FHighlighting; }

    //! The file viewer (caption: the file's path); a file that cannot be read shows why.
    static TTextViewerForm* ForFile(QWidget* parent, const QString& fileName);
    //! The log viewer: caption "Log".
    static TTextViewerForm* ForLog(QWidget* parent, const QString& logText);
    //! The text viewer: caption "Text".
    static TTextViewerForm* ForText(QWidget* parent, const QString& text);

private:
    QPlainTextEdit* FEditor;
    QString FHighlighting;
};

} // namespace tabulex::ui
