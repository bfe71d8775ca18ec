#pragma once

#include <QString>
#include <deque>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/Prompts.h"
#include "system/NativePath.h"

namespace tegami::testing {

// A path as the windows show it and as a file dialog gives it.
inline QString Shown(const std::filesystem::path& path) { return QString::fromStdU16String(PathText(path)); }

// One prompt that the code under test opened.
struct PromptRequest {
  enum Kind { File, Input, Message, Confirm };
  Kind kind = Message;
  QWidget* owner = nullptr;
  QString title;
  QString text;         // the prompt of an input box, the text of a message or confirm box
  bool masked = false;  // input box only
  FileDialogRequest file;  // file dialog only
};

// Prompts answered from queues, one queue per kind, in the order the answers
// were queued. An answer may be a callback, which runs while the prompt is
// "open" (so a test can click other windows or end the program meanwhile)
// and returns the answer. A prompt with no answer queued fails the test and
// answers empty (or false). Every prompt is recorded.
//
// The object installs itself as CurrentPrompts() while it lives and puts the
// earlier prompts back when it goes; it also fails the test when queued
// answers were never asked for.
class ScriptedPrompts : public Prompts {
 public:
  ScriptedPrompts();
  ~ScriptedPrompts() override;
  ScriptedPrompts(const ScriptedPrompts&) = delete;
  ScriptedPrompts& operator=(const ScriptedPrompts&) = delete;

  // File dialog: the full path, or empty for a cancel.
  void AnswerFile(const QString& path);
  void AnswerFile(const std::filesystem::path& path) { AnswerFile(Shown(path)); }
  void AnswerFile(std::function<QString(const FileDialogRequest&)> answer);
  // Input box: the typed text, or empty for a cancel.
  void AnswerInput(const QString& text);
  void AnswerInput(std::function<QString()> answer);
  // Message box: OK.
  void AnswerMessage();
  void AnswerMessage(std::function<void()> while_open);
  // Confirm box: OK (true) or Cancel (false).
  void AnswerConfirm(bool ok);
  void AnswerConfirm(std::function<bool()> answer);

  const std::vector<PromptRequest>& Requests() const { return requests_; }
  // The requests of one kind, in order.
  std::vector<PromptRequest> Requests(PromptRequest::Kind kind) const;
  // The texts of all message boxes shown so far.
  std::vector<QString> Messages() const;
  // Answers queued and not yet asked for.
  std::size_t Pending() const;

  QString ChooseFile(const FileDialogRequest& request) override;
  QString InputBox(QWidget* owner, const QString& prompt, const QString& title, bool masked) override;
  void MessageBox(QWidget* owner, const QString& text, const QString& title) override;
  bool ConfirmBox(QWidget* owner, const QString& text, const QString& title) override;

 private:
  Prompts* earlier_;
  std::deque<std::function<QString(const FileDialogRequest&)>> files_;
  std::deque<std::function<QString()>> inputs_;
  std::deque<std::function<void()>> messages_;
  std::deque<std::function<bool()>> confirms_;
  std::vector<PromptRequest> requests_;
};

}  // namespace tegami::testing
