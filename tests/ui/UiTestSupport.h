#pragma once

// Shared pieces of the desktop interface's tests: the registry of test classes, a recorder
// for the messages pages show, and helpers to build a page over a session.

#include "ui/framework/UiMessages.h"

#include <QObject>
#include <QStringList>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace tabulex::test::ui {

using TSuiteFactory = std::function<std::unique_ptr<QObject>()>;

//! The test classes by name; the test program runs the one its argument names.
std::map<std::string, TSuiteFactory>& Suites();

template <class T>
struct TRegisterSuite {
    explicit TRegisterSuite(const char* name) {
        Suites()[name] = [] { return std::make_unique<T>(); };
    }
};

//! Collects the messages the pages show and answers their questions, without any dialog.
class TMessageRecorder {
public:
    TMessageRecorder() {
        tabulex::ui::TUiMessages::SetShow(
            [this](QWidget*, const QString& text) { Messages << text; });
        tabulex::ui::TUiMessages::SetAsk([this](QWidget*, const QString& caption,
                                                const QString& prompt) -> std::optional<QString> {
            Questions << caption + "/" + prompt;
            if (Answers.empty())
                return std::nullopt;
            QString answer = Answers.front();
            Answers.pop_front();
            return answer;
        });
        tabulex::ui::TUiMessages::SetConfirm([](QWidget*, const QString&) { return false; });
    }
    ~TMessageRecorder() {
        tabulex::ui::TUiMessages::SetShow([](QWidget*, const QString& text) {
            std::fprintf(stderr, "unexpected message: %s\n", qPrintable(text));
        });
        tabulex::ui::TUiMessages::SetAsk({});
        tabulex::ui::TUiMessages::SetConfirm({});
    }
    TMessageRecorder(const TMessageRecorder&) = delete;
    TMessageRecorder& operator=(const TMessageRecorder&) = delete;

    QStringList Messages;
    QStringList Questions;
    std::deque<QString> Answers;
};

} // namespace tabulex::test::ui

#include "platform/Folders.h"
#include "session/ConvertSession.h"
#include "source/SourceSetOptions.h"
#include "source/TableSourceOptions.h"
#include "support/AccessSession.h"
#include "ui/framework/UiError.h"
#include "ui/session/NewSession.h"
#include "ui/wizard/DestinationWizard.h"

namespace tabulex::test::ui {

//! Makes the user's documents folder, where the pages propose their files; a fixture holds
//! one between its environment (which sets the folder) and its session.
struct TDocumentsFolderMade {
    TDocumentsFolderMade() { std::filesystem::create_directories(DocumentsFolder()); }
};

//! A new session of a type over the Access fixture, with the destination steps of the
//! wizard built over it.
class TPageFixture {
public:
    TPageFixture(const std::string& convertType, const std::string& destType,
                 const std::string& database = TestTables().string())
        : Env(database), Session(tabulex::ui::NewSessionOfType(Env.Factory, convertType, destType)),
          Wizard(std::make_unique<tabulex::ui::TDestinationWizard>(*Session)) {}

    template <class T>
    T* Control(const char* name) {
        return tabulex::ui::FindControl<T>(Wizard->DestPage(), name);
    }
    //! Makes the one-table source read table and tells the pages.
    void ChooseTable(const std::string& table) {
        auto& source = static_cast<TTableSourceOptions&>(Session->SourceSet().SourceOptions());
        source.TableOptions.SourceTable = table;
        source.ReadSourceColumns();
        Wizard->Configuration().SourceSetChanged();
    }
    tabulex::ui::TConvertSessionViewConfiguration& Configuration() {
        return Wizard->Configuration();
    }
    //! Whether the destination page lets the user go on.
    bool DestinationValid() { return Wizard->ValidateDestination(); }

    TAccessEnvironment Env;

private:
    TDocumentsFolderMade FDocuments;

public:
    std::unique_ptr<TConvertSession> Session;
    std::unique_ptr<tabulex::ui::TDestinationWizard> Wizard;
};

} // namespace tabulex::test::ui
