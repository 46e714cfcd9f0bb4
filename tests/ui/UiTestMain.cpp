#include "UiTestSupport.h"

#include <QApplication>
#include <QTest>
#include <cstdio>

namespace tabulex::test::ui {

std::map<std::string, TSuiteFactory>& Suites() {
    static std::map<std::string, TSuiteFactory> suites;
    return suites;
}

} // namespace tabulex::test::ui

//! Runs the test class named by the first argument (all of them without one); the other
//! arguments go to Qt Test.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // A message no test expects must never wait for a click that does not come.
    tabulex::ui::TUiMessages::SetShow([](QWidget*, const QString& text) {
        std::fprintf(stderr, "unexpected message: %s\n", qPrintable(text));
    });
    using tabulex::test::ui::Suites;
    std::vector<std::string> names;
    int first = 1;
    if (argc > 1 && Suites().count(argv[1])) {
        names.push_back(argv[1]);
        first = 2;
    } else {
        for (const auto& [name, factory] : Suites())
            names.push_back(name);
    }
    std::vector<char*> rest{argv[0]};
    for (int i = first; i < argc; ++i)
        rest.push_back(argv[i]);
    int failures = 0;
    for (const std::string& name : names) {
        std::unique_ptr<QObject> suite = Suites()[name]();
        failures += QTest::qExec(suite.get(), static_cast<int>(rest.size()), rest.data());
    }
    return failures == 0 ? 0 : 1;
}
