// The floor of the start-up benchmark: the least a Qt program does to show a window. Prints the
// wall-clock time of its first paint ("HH:mm:ss.zzz"), the way the program's log stamps its entries,
// and then waits to be ended.
#include <QApplication>
#include <QDateTime>
#include <QWidget>

#include <cstdio>

namespace
{
class PlainWindow : public QWidget
{
protected:
    void paintEvent(QPaintEvent *event) override
    {
        QWidget::paintEvent(event);
        if (painted_)
            return;
        painted_ = true;
        std::printf("%s\n",
                    qPrintable(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz"))));
        std::fflush(stdout);
    }

private:
    bool painted_ = false;
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    PlainWindow window;
    window.resize(800, 600);
    window.show();
    return app.exec();
}
