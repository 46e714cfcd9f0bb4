#pragma once

// A conversion wizard over an Access database, for the tests that walk it page by page.

#include "UiTestSupport.h"
#include "db/mdb/MdbDatabaseWriter.h"
#include "ui/framework/Controls.h"
#include "ui/pages/PageHooks.h"
#include "ui/pages/RunController.h"
#include "ui/run/DbWorker.h"
#include "ui/run/SessionRunner.h"
#include "ui/schedule/SessionSaveDlg.h"
#include "ui/wizard/ConvertWizard.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>

namespace tabulex::test::ui {

//! A new session of a type and format over a database (a fixture name, or an absolute
//! path), with its wizard built.
class TWizardFixture {
public:
    TWizardFixture(const std::string& convertType, const std::string& format,
                   const std::string& database = TestTables().string())
        : Env(database), Wizard(tabulex::ui::TConvertWizard::New(
                             tabulex::ui::NewSessionOfType(Env.Factory, convertType, format))) {
        // The pages' first values (lists of tables) come from the worker.
        Idle();
    }

    template <class T>
    T* Control(const std::string& page, const char* name) {
        return tabulex::ui::FindControl<T>(Wizard->Page(page), name);
    }
    tabulex::ui::TWizardDlg& Dialog() { return Wizard->Dialog(); }
    //! Waits for the pages' database work (table lists, previews).
    void Idle() { Wizard->Configuration().Worker().WaitIdle(); }
    //! Waits for the work a click started when the wizard waits for it (a read before the
    //! next page, the check before closing); a run goes on.
    void Settle() {
        if (Wizard->Waiting())
            Idle();
    }
    //! Clicks a button of the wizard window, and waits for the work it starts.
    void Click(const char* name) {
        Idle();
        QTest::mouseClick(tabulex::ui::FindControl<QPushButton>(&Dialog(), name), Qt::LeftButton);
        Settle();
    }
    //! Clicks a button of one page (names such as btnSelectAll repeat across pages).
    void ClickOn(const std::string& page, const char* name) {
        Idle();
        QTest::mouseClick(Control<QPushButton>(page, name), Qt::LeftButton);
        Settle();
    }
    //! Loads a session file and waits until the pages show it.
    void Load(const std::string& file) {
        QSignalSpy loaded(&Dialog(), &tabulex::ui::TWizardDlg::Loaded);
        Wizard->LoadSessionFile(file);
        if (loaded.isEmpty())
            loaded.wait(60'000);
    }
    tabulex::ui::TSessionRunner& Runner() {
        return static_cast<tabulex::ui::TConvertSessionExecuteController&>(
                   Wizard->Configuration().Controller(
                       tabulex::ui::TConvertSessionViewConfiguration::Execute))
            .Runner();
    }

    TAccessEnvironment Env;

private:
    TDocumentsFolderMade FDocuments;

public:
    std::unique_ptr<tabulex::ui::TConvertWizard> Wizard;
};

//! Answers the wizard's file dialogs and the Save Session dialog with one name, restoring the
//! dialogs afterwards.
class TFileAnswer {
public:
    explicit TFileAnswer(const std::string& file) {
        tabulex::ui::TPageHooks::SetChooseFile(
            [file](QWidget*, const QString&, const QString&, bool) {
                return QString::fromStdString(file);
            });
        tabulex::ui::TSessionSaveDlg::SetRun([file](tabulex::ui::TSessionSaveDlg& dialog) {
            dialog.findChild<QLineEdit*>("edtSessionFile")->setText(QString::fromStdString(file));
            dialog.findChild<QPushButton*>("btnSave")->click();
            return dialog.result();
        });
    }
    ~TFileAnswer() {
        tabulex::ui::TPageHooks::SetChooseFile({});
        tabulex::ui::TSessionSaveDlg::SetRun({});
    }
    TFileAnswer(const TFileAnswer&) = delete;
    TFileAnswer& operator=(const TFileAnswer&) = delete;
};

//! Writes an Access file with tables of rows: Id (long), Name (text), Price (currency),
//! Sold (date), each row numbered from 1.
inline void MakeSalesDatabase(const std::filesystem::path& path,
                              const std::vector<std::pair<std::string, long>>& tables) {
    using T = TMdbColumnType;
    std::filesystem::remove(path);
    TMdbDatabaseWriter writer(path, TMdbDatabaseWriter::FormatFor(path));
    for (const auto& [name, rows] : tables) {
        TMdbNewTable table;
        table.Name = name;
        for (const auto& [column, type] : std::vector<std::pair<const char*, T>>{
                 {"Id", T::Long}, {"Name", T::Text}, {"Price", T::Money}, {"Sold", T::DateTime}}) {
            TMdbNewColumn c;
            c.Name = column;
            c.Type = type;
            c.Characters = 40;
            table.Columns.push_back(c);
        }
        auto& written = writer.CreateTable(table);
        std::vector<TMdbInput> values(4);
        for (long i = 1; i <= rows; ++i) {
            values[0] = std::to_string(i);
            values[1] = name + " item " + std::to_string(i);
            values[2] = std::to_string(i % 1000) + ".25";
            values[3] =
                "2024-0" + std::to_string(i % 9 + 1) + "-1" + std::to_string(i % 10) + " 10:30:00";
            written.Insert(values);
        }
    }
    writer.Commit();
}

} // namespace tabulex::test::ui
