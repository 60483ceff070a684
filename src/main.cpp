#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vandrel"));
    QMainWindow window;
    window.setMinimumSize(900, 700);
    window.setWindowTitle(QStringLiteral("Vandrel"));
    auto* label = new QLabel(QStringLiteral("Vandrel"));
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("QLabel { color: #D6D6D6; background: #2D2A32; font-size: 32px; }"));
    window.setCentralWidget(label);
    window.show();
    return app.exec();
}
