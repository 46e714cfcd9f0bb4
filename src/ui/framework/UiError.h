#pragma once

#include <QWidget>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tabulex::ui {

//! A fault of the interface's own wiring: a control missing from a form, a wrong class.
class TUiError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

//! The control of that name on the form; "Can not find 'name' in 'form'" when there is none.
template <class T>
T* FindControl(QWidget* form, const char* name) {
    T* control = form ? form->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    if (!control)
        throw TUiError("Can not find '" + std::string(name) + "' in '" +
                       (form ? form->objectName().toStdString() : std::string()) + "'");
    return control;
}

//! The control of that name on the form, or null: for controls only some forms carry.
template <class T>
T* FindOptionalControl(QWidget* form, const char* name) {
    return form ? form->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

//! "Cast Error: " + expected + " to " + target + ", Real type: " + actual.
[[noreturn]] void RaiseCastError(std::string_view expected, std::string_view target,
                                 std::string_view actual);

//! Casts a framework object (option object, package) to the class a controller expects;
//! a wrong class raises the cast error with the object's own class name.
template <class Target, class Source>
Target& CheckedCast(Source* object, std::string_view expected, std::string_view target) {
    auto* result = dynamic_cast<Target*>(object);
    if (!result)
        RaiseCastError(expected, target, object ? object->ClassName() : "nil");
    return *result;
}

} // namespace tabulex::ui
