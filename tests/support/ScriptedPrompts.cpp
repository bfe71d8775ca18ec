/*
 * Plays the user's part: a test queues answers, then runs code that opens prompts, and each prompt
 * records its request, takes the front answer of its own kind's queue and runs it. Plain values
 * are wrapped in lambdas, so the queues hold nothing but callables. Live objects form a stack
 * through one shared pointer, so they must go in the reverse order of their making.
 */
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <utility>

namespace tegami::testing {
namespace {

// The innermost live object. It is null before the first one is made, and that one passes null
// back to SetPrompts when it goes.
Prompts* installed = nullptr;

template <typename Queue>
auto TakeFront(Queue& queue) {
  // The queue must not be empty. The answer leaves it before the caller runs it, because a
  // callback may open another prompt of the same kind, which must find the next answer at the
  // front and not this one again.
  auto answer = std::move(queue.front());
  queue.pop_front();
  return answer;
}

}  // namespace

ScriptedPrompts::ScriptedPrompts() : earlier_(installed) {
  installed = this;
  SetPrompts(this);
}

ScriptedPrompts::~ScriptedPrompts() {
  // An EXPECT does not leave the destructor, so the earlier prompts are put back even when answers
  // are left over.
  EXPECT_EQ(Pending(), 0u) << "answers were queued for prompts that never opened";
  installed = earlier_;
  SetPrompts(earlier_);
}

void ScriptedPrompts::AnswerFile(const QString& path) {
  files_.push_back([path](const FileDialogRequest&) { return path; });
}
void ScriptedPrompts::AnswerFile(std::function<QString(const FileDialogRequest&)> answer) {
  files_.push_back(std::move(answer));
}
void ScriptedPrompts::AnswerInput(const QString& text) {
  inputs_.push_back([text] { return text; });
}
void ScriptedPrompts::AnswerInput(std::function<QString()> answer) { inputs_.push_back(std::move(answer)); }
void ScriptedPrompts::AnswerMessage() {
  messages_.push_back([] {});
}
void ScriptedPrompts::AnswerMessage(std::function<void()> while_open) { messages_.push_back(std::move(while_open)); }
void ScriptedPrompts::AnswerConfirm(bool ok) {
  confirms_.push_back([ok] { return ok; });
}
void ScriptedPrompts::AnswerConfirm(std::function<bool()> answer) { confirms_.push_back(std::move(answer)); }

std::vector<PromptRequest> ScriptedPrompts::Requests(PromptRequest::Kind kind) const {
  std::vector<PromptRequest> found;
  for (const PromptRequest& request : requests_) {
    if (request.kind == kind) found.push_back(request);
  }
  return found;
}

std::vector<QString> ScriptedPrompts::Messages() const {
  std::vector<QString> texts;
  for (const PromptRequest& request : Requests(PromptRequest::Message)) texts.push_back(request.text);
  return texts;
}

std::size_t ScriptedPrompts::Pending() const {
  return files_.size() + inputs_.size() + messages_.size() + confirms_.size();
}

QString ScriptedPrompts::ChooseFile(const FileDialogRequest& request) {
  // Recorded before the answer is looked for: a callback already finds its own request in
  // Requests(), and an unexpected dialog is listed too.
  requests_.push_back({PromptRequest::File, request.owner, request.title, {}, false, request});
  if (files_.empty()) {
    ADD_FAILURE() << "unexpected file dialog: " << request.title.toStdString();
    return {};
  }
  return TakeFront(files_)(request);
}

QString ScriptedPrompts::InputBox(QWidget* owner, const QString& prompt, const QString& title, bool masked) {
  requests_.push_back({PromptRequest::Input, owner, title, prompt, masked, {}});
  if (inputs_.empty()) {
    ADD_FAILURE() << "unexpected input box: " << prompt.toStdString();
    return {};
  }
  return TakeFront(inputs_)();
}

void ScriptedPrompts::MessageBox(QWidget* owner, const QString& text, const QString& title) {
  requests_.push_back({PromptRequest::Message, owner, title, text, false, {}});
  if (messages_.empty()) {
    // Does not stop the test: the code under test goes on as if the box had been closed.
    ADD_FAILURE() << "unexpected message box: " << text.toStdString();
    return;
  }
  TakeFront(messages_)();
}

bool ScriptedPrompts::ConfirmBox(QWidget* owner, const QString& text, const QString& title) {
  requests_.push_back({PromptRequest::Confirm, owner, title, text, false, {}});
  if (confirms_.empty()) {
    ADD_FAILURE() << "unexpected confirm box: " << text.toStdString();
    return false;
  }
  return TakeFront(confirms_)();
}

}  // namespace tegami::testing
