#pragma once

#include "ui/framework/DataConvertView.h"

#include <functional>

namespace tabulex::ui {

class TDbWorker;

//! A page area's view whose check is given by its controller.
class TPageView : public TDataConvertView {
    Q_OBJECT
public:
    bool Validate() override { return Check ? Check() : true; }
    std::function<bool()> Check;
};

//! A controller whose database work runs on the wizard's database worker.
class TUsesDbWorker {
public:
    virtual ~TUsesDbWorker() = default;
    void SetWorker(TDbWorker* worker) { Worker = worker; }

protected:
    TDbWorker* Worker = nullptr;
};

} // namespace tabulex::ui
