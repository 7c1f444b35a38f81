#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/version_check.h"

namespace tessera {

class HttpGet;

// Runs the new-version check off the user-interface thread, so the window keeps answering
// while the maker's site is slow or silent, and hands the result back on the
// user-interface thread. One check at a time: a request made while one runs waits for that
// check's result instead of starting a second one. Destroying the checker stops a running
// request and drops its result.
class VersionChecker final : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const VersionCheckResult&)>;

    VersionChecker(std::unique_ptr<HttpGet> http, std::string sw_code, QObject* parent = nullptr);
    ~VersionChecker() override;

    // Calls done with the result on the user-interface thread, unless context is gone by then.
    void request(QObject* context, Done done);
    bool running() const { return running_; }

signals:
    void started();
    void finished(bool newer);

private:
    void deliver(const VersionCheckResult& result);

    std::unique_ptr<HttpGet> http_;
    std::string sw_code_;
    bool running_ = false;
    std::vector<std::pair<QPointer<QObject>, Done>> waiting_;
    std::jthread worker_;
};

}  // namespace tessera
