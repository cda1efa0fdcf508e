// HostBridge: calls from the game to the program that hosts it (a dialog the platform shows) and
// the answers that come back. The host installs a call handler (desktop: a message box; headless:
// the scripted answer; Android: JNI); the game installs an answer handler. Every call is also
// reported as a "host" trace event. Main thread only: hosts deliver answers on the main thread.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace engine {

class HostBridge {
public:
    static HostBridge& getInstance();

    using CallHandler = std::function<void(const std::string& method, const std::vector<std::string>& args)>;
    using AnswerHandler = std::function<void(const std::string& method, const std::string& answer)>;

    void setCallHandler(CallHandler handler) { callHandler_ = std::move(handler); }
    void setAnswerHandler(AnswerHandler handler) { answerHandler_ = std::move(handler); }

    // The game asks the host (e.g. "showRateme" with its five texts).
    void call(const std::string& method, const std::vector<std::string>& args);
    // The host answers (e.g. "showRateme", "yes" or "no").
    void answer(const std::string& method, const std::string& answer);

    // Calls that only some hosts can serve: the host names them once at start, and the game
    // shows what leads to them only where they are served.
    void setServes(std::set<std::string> methods) { served_ = std::move(methods); }
    bool serves(const std::string& method) const { return served_.count(method) != 0; }

private:
    CallHandler callHandler_;
    AnswerHandler answerHandler_;
    std::set<std::string> served_;
};

}  // namespace engine
