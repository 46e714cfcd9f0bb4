// Running the SQL window's text: DEFINE values, prompted parameter values, then a query into
// the grid or a script with its running count, all on the connection's database worker.

#include "db/DbConnection.h"
#include "db/DbSqlText.h"
#include "log/Log.h"
#include "source/DefinedValuesParser.h"
#include "source/SqlScriptRunner.h"
#include "ui/framework/Controls.h"
#include "ui/framework/UiMessages.h"
#include "ui/run/DbWorker.h"
#include "ui/sql/GridEdits.h"
#include "ui/sql/PanDBGrid.h"
#include "ui/sql/SqlForm.h"
#include "ui/viewer/TableDataModel.h"
#include "ui_TSqlForm.h"

#include <QPointer>
#include <algorithm>

namespace tabulex::ui {

namespace {

// The widest a column may be after a query's rows are shown.
constexpr int kMaxColumnWidth = 200;

using TValues = std::vector<std::pair<std::string, std::string>>;

//! Whether the text runs as one query into the grid rather than as a script. A statement
//! that declares PARAMETERS is one query though a ';' ends the declaration.
bool IsQuery(const std::string& script) {
    // For example, "PARAMETERS p Text; SELECT ..." splits into two statements and runs as one
    // query, while "SELECT 1; SELECT 2" splits into two and runs as a script.
    const std::vector<std::string> statements = SplitSqlStatements(script);
    const std::string first = FirstSqlKeyword(script);
    if (first == "PARAMETERS")
        return statements.size() == 2;
    return statements.size() == 1 && (first == "SELECT" || first == "TRANSFORM");
}

//! The parameters of every statement of a script, each once.
std::vector<std::string> ScriptParameters(TDbConnection& connection, const std::string& script) {
    std::vector<std::string> statements = SplitSqlStatements(script);
    // A query is asked as a whole, so its PARAMETERS declaration and its SELECT are seen together.
    if (IsQuery(script))
        statements = {script};
    std::vector<std::string> names;
    for (const std::string& statement : statements)
        for (const std::string& name : connection.StatementParameters(statement))
            if (std::none_of(names.begin(), names.end(),
                             [&](const std::string& known) { return SameText(known, name); }))
                names.push_back(name);
    return names;
}

void SetValues(TDbConnection& connection, const TValues& values) {
    for (const auto& [name, value] : values)
        connection.ParameterValues().Session.Set(name, value);
}

} // namespace

QString TSqlForm::ScriptText() const {
    const QTextCursor cursor = FUi->edtSql->textCursor();
    // Only the selection runs when there is one.
    QString text = cursor.hasSelection() ? cursor.selectedText() : FUi->edtSql->toPlainText();
    // A selection separates its lines with the paragraph separator.
    return text.replace(QChar::ParagraphSeparator, '\n').replace(QChar::LineSeparator, '\n');
}

void TSqlForm::RunStatement(QString sql) {
    // The check is case-insensitive. The first '[' is removed, then the first ']' in what is left,
    // so "select * from [Orders]" becomes "select * from Orders".
    if (sql.startsWith("select * from [", Qt::CaseInsensitive)) {
        sql.remove(sql.indexOf('['), 1);
        const int close = sql.indexOf(']');
        if (close >= 0)
            sql.remove(close, 1);
    }
    FUi->edtSql->setPlainText(sql);
    Run();
}

void TSqlForm::Run() {
    // A second Run while one is going is ignored.
    if (FRunning)
        return;
    const std::string text = S(ScriptText());
    // Blank text starts nothing and changes no state.
    if (Trim(text).empty())
        return;
    FAffected = 0;
    FStarted.start();
    FUi->SqlStatusBar->clearMessage();
    SetRunning(true);
    // The info panel is shown while running, which hides the old rows until Finish.
    FUi->stkResult->setCurrentWidget(FUi->pnlInfo);
    SetInfo("Executing...");
    TLog::GetLogger().Debug(text);
    TDefinedValuesParser parser(text);
    parser.Parse();
    // The substituted text, not the editor's, is what is searched for parameters and run.
    const std::string script = parser.Substituted();
    PostFor(
        *FWorker, this,
        [connection = &FConnection, script] { return ScriptParameters(*connection, script); },
        [this, script](const std::vector<std::string>& parameters, const std::string& error) {
            // Stop may have ended the run while the parameters were being read; then this reply
            // does nothing.
            if (!FRunning)
                return;
            if (!error.empty()) {
                ShowError(Q(error));
                Finish(false);
                return;
            }
            AskAndExecute(script, parameters);
        });
}

void TSqlForm::AskAndExecute(const std::string& script,
                             const std::vector<std::string>& parameters) {
    TValues values;
    for (const std::string& name : parameters) {
        const std::optional<QString> answer =
            TUiMessages::Ask(this, "Set Value", "Enter value for \"" + Q(name) + "\"");
        // A cancelled prompt gives an empty value, and the run goes on.
        values.emplace_back(name, answer ? S(*answer) : std::string());
    }
    Execute(script, values);
}

void TSqlForm::Execute(const std::string& script, const TValues& values) {
    // The values are posted, with no reply, before the query or script is started.
    if (!values.empty())
        FWorker->Post([connection = &FConnection, values] { SetValues(*connection, values); }, this,
                      {});
    if (IsQuery(script)) {
        // Crosstab columns come from the data: counting them runs the pivot twice.
        OpenQuery(script, LowerCase(script).find(" pivot") == std::string::npos);
        return;
    }
    RunScript(script);
}

void TSqlForm::OpenQuery(const std::string& sql, bool count) {
    // FOpening marks that the next Opened or Failed reply ends this run. Clearing the selection
    // and installing an empty target also drops any pending edits.
    FCounting = count;
    FOpening = true;
    FUi->SqlGrid->ResetSelection();
    FEdits->SetTarget({});
    // Earlier connections are removed first, so each reply calls QueryOpened or QueryFailed only
    // once.
    disconnect(FModel, &TTableDataModel::Opened, this, nullptr);
    disconnect(FModel, &TTableDataModel::Failed, this, nullptr);
    connect(FModel, &TTableDataModel::Opened, this, &TSqlForm::QueryOpened);
    connect(FModel, &TTableDataModel::Failed, this, &TSqlForm::QueryFailed);
    FModel->Open(sql, count);
}

void TSqlForm::QueryOpened() {
    // The edit target is looked up after every open, including rereads that end no run.
    FindEditTarget();
    // Rows read again because another window changed the file end no run.
    if (!FOpening)
        return;
    FOpening = false;
    Finish(true);
}

void TSqlForm::QueryFailed(const QString& message) {
    // A failure while opening ends the run; a failure of a reread only brings up the info panel
    // with the error.
    const bool opening = FOpening;
    FOpening = false;
    ShowError(message);
    if (opening)
        Finish(false);
    else
        FUi->stkResult->setCurrentWidget(FUi->pnlInfo);
}

void TSqlForm::RunScript(const std::string& script) {
    auto runner = std::make_shared<TSqlScriptRunner>(FConnection);
    // FRunner keeps the runner for Stop, and the lambdas hold their own shared copies.
    FRunner = runner;
    QPointer<TSqlForm> self(this);
    // The worker outlives its jobs, so the count goes through it to the window's thread.
    runner->OnProgress = [self, worker = FWorker.get()](std::int64_t affected) {
        QMetaObject::invokeMethod(
            worker,
            [self, affected] {
                // The QPointer drops a count that arrives after the window is gone; a count
                // arriving after the run ends is dropped too.
                if (self && self->FRunning)
                    self->SetInfo("Executing... " + QString::number(affected) + " Affected");
            },
            Qt::QueuedConnection);
    };
    struct TDone {
        TSqlScriptOutcome Outcome;
    };
    PostFor(
        *FWorker, this, [runner, script] { return TDone{runner->Run(script)}; },
        [this, runner](TDone done, const std::string& error) {
            // A worker error becomes the outcome's error, so ScriptDone handles both kinds alike.
            if (!error.empty())
                done.Outcome.Error = error;
            ScriptDone(done.Outcome);
        });
}

void TSqlForm::ScriptDone(const TSqlScriptOutcome& outcome) {
    // Cleared first, so that Stop no longer takes the script path.
    FRunner.reset();
    FAffected = outcome.Affected;
    if (outcome.Changed)
        emit DatabaseChanged();
    if (!outcome.Error.empty())
        ShowError(Q(outcome.Error));
    if (outcome.Stopped)
        AddInfo("Execution stopped.");
    // Only a script that ended cleanly with a last query shows that query's rows, counted; any
    // other ending shows the affected count on the info panel.
    if (outcome.Error.empty() && !outcome.Stopped && !outcome.LastQuery.empty()) {
        OpenQuery(outcome.LastQuery, true);
        return;
    }
    Finish(false);
}

void TSqlForm::Stop() {
    if (!FRunning)
        return;
    if (FRunner) {
        // The script ends before its next statement; a statement running now stops too.
        FRunner->Stop();
        FWorker->Interrupt(this);
        return;
    }
    // Without a runner, the run is a query being opened: the model is closed and the run ends at
    // once.
    FModel->Close();
    FOpening = false;
    AddInfo("Execution stopped.");
    Finish(false);
}

void TSqlForm::Finish(bool withGrid) {
    // The "Executing..." line goes; what the run did stays.
    QStringList lines = InfoText().split('\n');
    // The first line is "Executing..." or its running count; error lines and "Execution stopped."
    // added after it stay.
    if (!lines.isEmpty())
        lines.removeFirst();
    if (withGrid) {
        FUi->stkResult->setCurrentWidget(FUi->pnlGrid);
        FUi->SqlGrid->CapColumns(kMaxColumnWidth);
        FUi->SqlGrid->FitIndicator();
        const std::int64_t count = FModel->RecordCount();
        // The record count appears only when counting was asked for and the count is not negative;
        // otherwise only the seconds are shown.
        const QString records =
            FCounting && count >= 0 ? QString::number(count) + " record(s)  " : QString();
        FUi->SqlStatusBar->showMessage(records + Seconds() + " second(s)");
    } else {
        // For example, "12 Affected" and "0.345 seconds. " follow the lines that remain.
        lines << QString::number(FAffected) + " Affected" << Seconds() + " seconds. ";
        FUi->stkResult->setCurrentWidget(FUi->pnlInfo);
    }
    FUi->memInfo->setPlainText(lines.join('\n'));
    SetRunning(false);
    emit InfoShown(InfoText());
    emit RunFinished();
}

void TSqlForm::SetInfo(const QString& text, const QColor& color) {
    FInfoColor = color;
    // Any colour other than black shows the text in red.
    FUi->memInfo->setStyleSheet(color == Qt::black ? QString() : "color: red");
    FUi->memInfo->setPlainText(text);
    emit InfoShown(text);
}

void TSqlForm::AddInfo(const QString& line) {
    FUi->memInfo->setPlainText(InfoText() + '\n' + line);
    emit InfoShown(InfoText());
}

void TSqlForm::ShowError(const QString& message) {
    TLog::GetLogger().Error(S(message));
    AddInfo(message);
    // An empty line after the error separates it from lines added later.
    AddInfo(QString());
    FInfoColor = Qt::red;
    FUi->memInfo->setStyleSheet("color: red");
    FUi->stkResult->setCurrentWidget(FUi->pnlInfo);
}

QString TSqlForm::Seconds() const {
    // Milliseconds since the start, shown as seconds with up to 15 significant digits; for
    // example, 1234 ms gives "1.234".
    return QString::number(static_cast<double>(FStarted.elapsed()) / 1000.0, 'g', 15);
}

} // namespace tabulex::ui
