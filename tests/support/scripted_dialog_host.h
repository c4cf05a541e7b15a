#pragma once

#include "platform/dialoghost.h"

#include <deque>
#include <functional>
#include <vector>

// A DialogHost that answers from a script and records what was asked. Message
// boxes and file dialogs each take their scripted answers in order; a dialog
// asked for without one fails the test and is cancelled.
class ScriptedDialogHost : public DialogHost {
public:
    void answerMessage(TModalResult result);
    void answerFile(const QString& fileName);  // confirmed with this name
    void cancelFile();

    // Answers every dialog not scripted above, instead of failing the test.
    std::function<TModalResult(const MessageRequest&)> messageFallback;
    std::function<FileDialogAnswer(const FileDialogRequest&)> fileFallback;

    TModalResult showMessage(const MessageRequest& request) override;
    FileDialogAnswer showFileDialog(const FileDialogRequest& request) override;

    const std::vector<MessageRequest>& messages() const { return messages_; }
    const std::vector<FileDialogRequest>& fileDialogs() const { return fileDialogs_; }
    bool scriptUsedUp() const { return messageAnswers_.empty() && fileAnswers_.empty(); }
    size_t dialogCount() const { return messages_.size() + fileDialogs_.size(); }

private:
    // Each kind of dialog takes its answers in order, whatever the other kind does.
    std::deque<TModalResult> messageAnswers_;
    std::deque<FileDialogAnswer> fileAnswers_;
    std::vector<MessageRequest> messages_;
    std::vector<FileDialogRequest> fileDialogs_;
};
