/*
 * Implements the error manager's notices, questions and fatal errors on top of a MessageSink, and
 * the recording sink used by tests and batch runs; each message is built as a Message value, and
 * the button the sink returns decides the outcome.
 */
#include "messages.h"

#include <chrono>
#include <thread>

namespace platform {

QString lineBreaks(const QString& text) {
    QString shown = text;
    shown.replace(QLatin1Char('|'), QLatin1Char('\n'));
    return shown;
}

void ErrorManager::notice(const QString& title, const QString& text) {
    m_sink.show(Message{title, text, Icon::Information, Ok, Ok, false});
}

bool ErrorManager::ask(const QString& title, const QString& text, Button defaultButton) {
    return m_sink.show(Message{title, text, Icon::Question, Yes | No, defaultButton, false}) == Yes;
}

bool ErrorManager::askRetry(const QString& title, const QString& text, int& retries, int waitMs) {
    // A No, including the default No of a sink that cannot ask, ends the series without changing
    // retries.
    if (!ask(title, text, No)) {
        return false;
    }
    if (!m_sink.scripted()) {
        ++retries;
        return true;
    }
    // With kScriptedRetries at 3, the first three scripted Yes answers are followed, and the
    // fourth question shows the give-up notice with the count 3.
    if (retries >= kScriptedRetries) {
        notice(title, text::kOpgegevenNa.arg(retries));
        return false;
    }
    ++retries;
    std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    return true;
}

void ErrorManager::fatal(const QString& title, const QString& text) {
    const QString shown = text + kFatalSuffix;
    m_sink.show(Message{title, shown, Icon::Error, Ok, Ok, false});
    // The message is shown before the throw, so the exception carries exactly the text the user
    // saw, suffix included.
    throw FatalError(title, shown);
}

Button RecordingSink::show(const Message& message) {
    messages.push_back(message);
    if (!answers.empty()) {
        const Button answer = answers.front();
        answers.pop_front();
        return answer;
    }
    return fallback != NoButton ? fallback : message.defaultButton;
}

QStringList RecordingSink::texts() const {
    QStringList list;
    for (const auto& m : messages) {
        list.append(m.text);
    }
    return list;
}

QStringList RecordingSink::titles() const {
    QStringList list;
    for (const auto& m : messages) {
        list.append(m.title);
    }
    return list;
}

}  // namespace platform
