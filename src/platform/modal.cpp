/*
 * Routes every message box, question, input box, file dialog and modal window through one place.
 * Each call first appends its kind and text to the history, then either shows the Qt dialog over
 * the active window or, when scripted, takes its answer from a queue. Confirm falls back to No and
 * the other queued calls to cancel when their queue is empty. OpenPicture and SaveFile draw from
 * one shared file queue in call order, so an open followed by a save takes the first two paths.
 * ClearHistory empties the queues as well, so a test should script its answers after clearing.
 */
#include "platform/modal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>

namespace {

bool gScripted = false;
std::deque<bool> gConfirms;
// Scripted input answers; a cancelled box is an entry with cancelled set.
struct ScriptedInput {
    bool cancelled = false;
    QString text;
};
std::deque<ScriptedInput> gInputs;
std::deque<QString> gFiles;
std::function<void(QWidget*)> gWindowHandler;
std::vector<Modal::Shown> gHistory;

void Record(const QString& kind, const QString& text) {
    gHistory.push_back({kind, text});
}

// Messages join their lines with LF CR; a dialog wants plain line feeds.
QString ForDisplay(QString text) {
    // The pair is replaced before single CRs; in the other order "\n\r" would become two line
    // feeds and show an empty line.
    text.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QWidget* Parent() {
    return QApplication::activeWindow();
}

// "Pictures|*.jpg;*.jpeg|All|*.*|" -> "Pictures (*.jpg *.jpeg);;All (*.*)"
QString QtFilter(const QString& filter) {
    QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Parts are read two at a time, so the empty part after a trailing bar has no partner and is
    // dropped. For "Pictures|*.jpg;*.jpeg|All|*.*|" the split gives five parts, and only the pairs
    // at 0 and 2 are used.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i];
        QString pattern = parts[i + 1];
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << QStringLiteral("%1 (%2)").arg(desc, pattern);
    }
    return out.join(QStringLiteral(";;"));
}

// Runs a plain widget modally: a local event loop until the window is hidden or destroyed.
class HideWatcher : public QObject {
public:
    explicit HideWatcher(QEventLoop* loop) : loop_(loop) {}

protected:
    bool eventFilter(QObject* obj, QEvent* event) override {
        // Hide as well as Close ends the loop, so a window that only hides itself also hands
        // control back to Run's caller; the event is still passed on to the window.
        if (event->type() == QEvent::Hide || event->type() == QEvent::Close)
            loop_->quit();
        return QObject::eventFilter(obj, event);
    }

private:
    QEventLoop* loop_;
};

} // namespace

namespace Modal {

void ErrorBox(const QString& text) {
    Record(QStringLiteral("error"), text);
    if (gScripted)
        return;
    QMessageBox::critical(Parent(), QApplication::applicationName(), ForDisplay(text));
}

void MessageBox(const QString& text) {
    Record(QStringLiteral("message"), text);
    if (gScripted)
        return;
    QMessageBox::information(Parent(), QApplication::applicationName(), ForDisplay(text));
}

bool Confirm(const QString& text) {
    Record(QStringLiteral("confirm"), text);
    if (gScripted) {
        if (gConfirms.empty())
            return false;
        bool answer = gConfirms.front();
        gConfirms.pop_front();
        return answer;
    }
    return QMessageBox::question(Parent(), QApplication::applicationName(), ForDisplay(text),
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

std::optional<QString> InputBox(const QString& caption, const QString& prompt,
                                const QString& value) {
    Record(QStringLiteral("input"), prompt);
    if (gScripted) {
        if (gInputs.empty())
            return std::nullopt;
        // A queued cancel is consumed like an answer, so the next InputBox gets the entry after
        // it.
        ScriptedInput answer = gInputs.front();
        gInputs.pop_front();
        if (answer.cancelled)
            return std::nullopt;
        return answer.text;
    }
    bool ok = false;
    QString text = QInputDialog::getText(Parent(), caption, prompt, QLineEdit::Normal, value, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

QString OpenPicture(const QString& caption, const QString& filter) {
    Record(QStringLiteral("open"), caption);
    if (gScripted) {
        if (gFiles.empty())
            return {};
        QString path = gFiles.front();
        gFiles.pop_front();
        return path;
    }
    return QFileDialog::getOpenFileName(Parent(), caption, QString(), QtFilter(filter));
}

QString SaveFile(const QString& fileName, const QString& filter, const QString& folder) {
    Record(QStringLiteral("save"), fileName);
    if (gScripted) {
        if (gFiles.empty())
            return {};
        QString path = gFiles.front();
        gFiles.pop_front();
        return path;
    }
    // A folder without a trailing slash gets one, so "docs" and "a.txt" give "docs/a.txt"; an
    // empty folder leaves only the file name.
    QString start = folder;
    if (!start.isEmpty() && !start.endsWith(QLatin1Char('/')))
        start += QLatin1Char('/');
    return QFileDialog::getSaveFileName(Parent(), QString(), start + fileName, QtFilter(filter));
}

void Run(QWidget* window) {
    if (!window)
        return;
    Record(QStringLiteral("window"), QString::fromLatin1(window->metaObject()->className()));
    // guard turns null if the window is deleted during event processing, the handler or the loop,
    // so later lines never touch a deleted widget.
    QPointer<QWidget> guard(window);
    if (gScripted) {
        window->show();
        // Lets the show take effect before the handler looks at the window.
        QCoreApplication::processEvents();
        if (gWindowHandler && guard)
            gWindowHandler(window);
        // A window the handler already closed, hid or deleted is left alone; one left open is
        // closed here.
        if (guard && window->isVisible())
            window->close();
        QCoreApplication::processEvents();
        return;
    }
    // A QDialog runs its own exec loop; the watcher below is only for plain widgets.
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        dialog->exec();
        return;
    }
    QEventLoop loop;
    HideWatcher watcher(&loop);
    window->installEventFilter(&watcher);
    // Destruction also ends the loop, for a window that is deleted rather than hidden.
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    loop.exec();
    // The watcher lives on this stack frame, so it is taken off a window that still exists before
    // Run returns.
    if (guard)
        window->removeEventFilter(&watcher);
}

void SetScripted(bool scripted) {
    gScripted = scripted;
}

bool Scripted() {
    return gScripted;
}

void ScriptConfirm(bool yes) {
    gConfirms.push_back(yes);
}

void ScriptInput(std::optional<QString> answer) {
    // A cancel is stored with cancelled set and empty text, so nullopt and an empty string stay
    // distinct answers.
    gInputs.push_back({!answer.has_value(), answer.value_or(QString())});
}

void ScriptFile(QString path) {
    gFiles.push_back(std::move(path));
}

void SetWindowHandler(std::function<void(QWidget*)> handler) {
    gWindowHandler = std::move(handler);
}

const std::vector<Shown>& History() {
    return gHistory;
}

void ClearHistory() {
    gHistory.clear();
    gConfirms.clear();
    gInputs.clear();
    gFiles.clear();
}

} // namespace Modal
