// Linked into every test program: a painter warning fails the test that caused it. Qt prints
// "QPainter::begin: A paint device can only be painted by one painter at a time" when a
// widget inside a graphics effect has an effect of its own, and that widget then paints
// nothing, so the warning stands for a control the user cannot see.
//
// QtTest forgets what a test function asked to fail on when the function (or data row) ends,
// so the rule is set again for each: from an application-wide event filter, which sees an
// event before anything is painted (every paint, grab() included, goes through one).

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTest>

namespace {

class FailOnPainterWarnings : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (const char* function = QTest::currentTestFunction()) {
            const char* tag = QTest::currentDataTag();
            const QByteArray running = QByteArray(function) + '/' + (tag ? tag : "");
            if (running != armedFor_) {
                armedFor_ = running;
                static const QRegularExpression painterWarning(
                    QStringLiteral("QPainter::begin|A paint device can only be painted by one painter"));
                QTest::failOnWarning(painterWarning);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QByteArray armedFor_;
};

void installPainterWarningRule()
{
    QCoreApplication::instance()->installEventFilter(new FailOnPainterWarnings(QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installPainterWarningRule)
