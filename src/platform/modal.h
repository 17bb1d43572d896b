#pragma once
// One seam for every message box, question, input box, file dialog and modal window.
// In tests the answers are scripted and everything shown is recorded; nothing blocks.

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace Modal {

void ErrorBox(const QString& text);   // error box with OK
void MessageBox(const QString& text); // plain message box with OK
bool Confirm(const QString& text);    // Yes / No; true for Yes
// Input box; nullopt when cancelled.
std::optional<QString> InputBox(const QString& caption, const QString& prompt,
                                const QString& value);
// Open-picture dialog; empty when cancelled.
QString OpenPicture(const QString& caption, const QString& filter);
// Save dialog with proposed file name, filter ("Text|*.ext|") and initial folder; empty when
// cancelled.
QString SaveFile(const QString& fileName, const QString& filter, const QString& folder);
// Runs the window modally and returns when it is closed.
void Run(QWidget* window);

// What was shown, in order.
struct Shown {
    QString kind; // "error", "message", "confirm", "input", "open", "save", "window"
    QString text; // the message, prompt, proposed file name or window's class name
};

// Test scripting. While scripted, answers come from the queues (Confirm defaults to No,
// InputBox/OpenPicture/SaveFile to cancel when their queue is empty), and Run calls the
// window handler (or just closes the window) instead of a modal loop.
void SetScripted(bool scripted);
bool Scripted();
void ScriptConfirm(bool yes);
void ScriptInput(std::optional<QString> answer);
void ScriptFile(QString path);
void SetWindowHandler(std::function<void(QWidget*)> handler);
const std::vector<Shown>& History();
void ClearHistory();

} // namespace Modal
