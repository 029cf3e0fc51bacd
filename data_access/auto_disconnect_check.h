#pragma once
#include "data_access/component_link.h"

// The auto-disconnect check after a linked component ran a text, also when the run failed.
class AutoDisconnectCheck {
public:
    explicit AutoDisconnectCheck(const ComponentLink &link) : shared_(link.isLinked() ? link.connection() : nullptr) {}
    ~AutoDisconnectCheck()
    {
        if (shared_)
            shared_->checkAutoDisconnect();
    }
    AutoDisconnectCheck(const AutoDisconnectCheck &) = delete;
    AutoDisconnectCheck &operator=(const AutoDisconnectCheck &) = delete;

private:
    QPointer<TADOConnection> shared_;
};
