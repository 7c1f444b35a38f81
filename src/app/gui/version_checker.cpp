/*
 * Runs at most one version check at a time on a std::jthread and hands the result back on the
 * object's own thread. Requests made while a check runs join the waiting list and get the same
 * result. deliver empties the list, calls each callback whose context object still exists, then
 * emits finished.
 */
#include "app/gui/version_checker.h"

#include <QMetaObject>

#include "app/http_get.h"

namespace tessera {

VersionChecker::VersionChecker(std::unique_ptr<HttpGet> http, std::string sw_code, QObject* parent)
    : QObject(parent), http_(std::move(http)), sw_code_(std::move(sw_code)) {
    setObjectName(QStringLiteral("VersionChecker"));
}

VersionChecker::~VersionChecker() {
    // The stop request comes before the join, and a worker that sees it posts nothing.
    worker_.request_stop();
    if (worker_.joinable()) worker_.join();
}

void VersionChecker::request(QObject* context, Done done) {
    waiting_.emplace_back(QPointer<QObject>(context), std::move(done));
    if (running_) return;
    running_ = true;
    if (worker_.joinable()) worker_.join();  // the last one has ended: it delivered its result
    worker_ = std::jthread([this](std::stop_token stop) {
        VersionCheckResult result = Check_Version(*http_, sw_code_, stop);
        if (stop.stop_requested()) return;
        // Queued to this object: dropped if the checker is gone before it runs.
        QMetaObject::invokeMethod(this, [this, result] { deliver(result); }, Qt::QueuedConnection);
    });
    emit started();
}

void VersionChecker::deliver(const VersionCheckResult& result) {
    running_ = false;
    // Moving the list out first means a callback that calls request again starts a fresh list,
    // which this loop neither clears nor runs.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& [context, done] : waiting) {
        if (context && done) done(result);
    }
    emit finished(result.newer);
}

}  // namespace tessera
