#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Ui {
class TSqlForm;
}

namespace tabulex {
class TDbConnection;
class TSqlScriptRunner;
struct TSqlScriptOutcome;
} // namespace tabulex

namespace tabulex::ui {

class TDbWorker;
class TGridEdits;
class TPanDBGrid;
class TSqlHighlighter;
class TTableDataModel;

//! A SQL window: the user's SQL in a highlighting editor, run on the connection's database
//! worker, its rows in a grid that reads them as it scrolls, or its messages in memInfo.
//! Database errors never leave the window: they are red lines in memInfo.
class TSqlForm : public QWidget {
    Q_OBJECT
public:
    //! Chooses a file for "Open Sql File" (save false) or "Save Sql" (save true); "" when
    //! cancelled. Empty: the file dialog.
    using TChooseFile = std::function<QString(QWidget* parent, const QString& caption, bool save)>;

    explicit TSqlForm(TDbConnection& connection, QWidget* parent = nullptr);
    ~TSqlForm() override;

    //! Loads the editor from a file and adds it to the recent files; false when unreadable
    //! (the reason is shown).
    bool LoadFile(const QString& fileName);
    //! Puts a statement in the editor and runs it at once (View Table Data). For Access, the
    //! first "[" and "]" of a "select * from [" statement are removed, as the tab shows.
    void RunStatement(QString sql);

    //! Run (F5, F8): the selected text, or the whole text.
    void Run();
    //! Stop Execute: a running query ends at once, a script before its next statement.
    void Stop();
    //! Copy From Grid, by the grid's selection mode.
    void CopyGrid();
    //! Paste To Grid: the clipboard's text becomes the selected field's value in the current
    //! record (an edit waiting to be posted); a result that cannot be edited says why.
    void PasteGrid();
    //! The navigator's Post: the edited rows are written to the database, one UPDATE each,
    //! and the result is read again. An error is a red line; the edits stay.
    void PostEdits();
    //! The navigator's Cancel: the edits are dropped.
    void CancelEdits();
    bool SaveSql();
    bool Running() const { return FRunning; }

    QString InfoText() const;
    QColor InfoColor() const { return FInfoColor; }
    QString StatusText() const;
    TTableDataModel& Model() { return *FModel; }
    TGridEdits& Edits() { return *FEdits; }
    TPanDBGrid* Grid() const;
    //! Whether the grid panel (not memInfo) is shown.
    bool ShowsGrid() const;

    static void SetChooseFile(TChooseFile choose);

signals:
    //! A run ended: its rows, its count or its error is shown.
    void RunFinished();
    //! memInfo shows a new text (the running count among them).
    void InfoShown(const QString& text);
    //! A script changed the database file (tables made or dropped, rows added).
    void DatabaseChanged();
    //! Copy put a text on the clipboard.
    void Copied(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildToolBar();
    void BuildEditorMenu();
    void BuildGrid();
    void ChooseFont();
    void OpenSqlFile();
    void CellClicked(int record, int column);
    void SetRunning(bool running);

    // editing (SqlFormEdit.cpp)
    void BuildEditing();
    void FindEditTarget();
    void EditsPosted(std::size_t changed, const std::string& error);

    // running (SqlFormRun.cpp)
    QString ScriptText() const;
    void AskAndExecute(const std::string& script, const std::vector<std::string>& parameters);
    void Execute(const std::string& script,
                 const std::vector<std::pair<std::string, std::string>>& values);
    void OpenQuery(const std::string& sql, bool count);
    void RunScript(const std::string& script);
    void ScriptDone(const TSqlScriptOutcome& outcome);
    void QueryOpened();
    void QueryFailed(const QString& message);
    void Finish(bool withGrid);
    void SetInfo(const QString& text, const QColor& color = Qt::black);
    void AddInfo(const QString& line);
    void ShowError(const QString& message);
    QString Seconds() const;

    std::unique_ptr<Ui::TSqlForm> FUi;
    TDbConnection& FConnection;
    std::shared_ptr<TDbWorker> FWorker;
    TTableDataModel* FModel;
    TGridEdits* FEdits;
    TSqlHighlighter* FHighlighter = nullptr;
    std::shared_ptr<TSqlScriptRunner> FRunner;
    QElapsedTimer FStarted;
    QColor FInfoColor = Qt::black;
    long long FAffected = 0;
    bool FRunning = false;
    bool FOpening = false;
    bool FCounting = true;
};

} // namespace tabulex::ui
