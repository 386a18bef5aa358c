// Preloaded (LD_PRELOAD) into the real program by tests that run it on the offscreen
// platform, where nobody can press a button. It writes each window and message box
// the program shows to the error output, one line each, and closes every message box
// with its "OK" button, as the operator would; nothing else changes. When
// CORVELLA_OPERATOR_CLOSE_FILE names a file, it closes the dialog once that file
// exists, as the close box does.
//
// Line format: "corvella-operator <kind> <class> <percent-encoded UTF-8 text>", kind
// "window" (text: its title) or "report" (text: title, LF, message).

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

void announce(const char* kind, const QObject* object, const QString& text)
{
    std::fprintf(stderr, "corvella-operator %s %s %s\n", kind, object->metaObject()->className(),
                 text.toUtf8().toPercentEncoding().constData());
    std::fflush(stderr);
}

class Operator : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (auto* box = qobject_cast<QMessageBox*>(widget)) {
            announce("report", box, box->windowTitle() + u'\n' + box->text());
            // Later, from the box's own event loop, once it runs.
            QTimer::singleShot(0, box, [box] {
                if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                    ok->click();
                else
                    box->reject();
            });
        } else if (widget->isWindow()) {
            announce("window", widget, widget->windowTitle());
        }
        return false;
    }
};

void closeTheDialogOnceThere(const QString& file)
{
    auto* poll = new QTimer(QCoreApplication::instance());
    QObject::connect(poll, &QTimer::timeout, poll, [poll, file] {
        if (!QFile::exists(file))
            return;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->inherits("TfrmMain")) {
                poll->stop();
                window->close();
            }
    });
    poll->start(20);
}

// Runs when the program constructs its QApplication.
void observe()
{
    QCoreApplication* application = QCoreApplication::instance();
    application->installEventFilter(new Operator(application));
    const QString closeFile = qEnvironmentVariable("CORVELLA_OPERATOR_CLOSE_FILE");
    if (!closeFile.isEmpty())
        closeTheDialogOnceThere(closeFile);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(observe)
