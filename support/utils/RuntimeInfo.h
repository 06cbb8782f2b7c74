#pragma once

// Facts about the account the process runs under.
namespace Qelt::Senvara::Utils {

class IRuntimeInfo {
public:
    virtual ~IRuntimeInfo() = default;
    virtual bool isLocalSystem() const = 0;
};

class RuntimeInfo : public IRuntimeInfo {
public:
    // True when the process runs as the machine's own account (effective user id 0).
    bool isLocalSystem() const override;
};

}  // namespace Qelt::Senvara::Utils
