// The physical floor of the start-up benchmark: the least any program does to show a SQLite file's
// rows through Java in a window. It maps a plain window, then, once the window is painted, creates
// the Java VM with the program's own options (class path, class-data archive, flags: the bundle's)
// and reads the rows of a query on one JDBC connection, through the driver's class directly. It
// prints the wall-clock time ("HH:mm:ss.zzz", as the program's log stamps its entries) when the
// last row is read, or "failed: <why>", and then waits to be ended.
//
// bench_app_physical_floor <database file> <query>
#include "bridge/JavaVirtualMachineLauncher.h"
#include "platform/Bundle.h"

#include <QApplication>
#include <QDateTime>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace
{
void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// A null answer means the Java side threw; its description is then the failure.
QString readRows(JNIEnv *env, const QString &database, const QString &query)
{
    const auto failed = [env](const char *step) {
        env->ExceptionDescribe();
        env->ExceptionClear();
        return QString::fromLatin1(step);
    };
    jclass driverClass = env->FindClass("org/sqlite/JDBC");
    if (!driverClass)
        return failed("no SQLite driver on the class path");
    jobject driver = env->NewObject(driverClass, env->GetMethodID(driverClass, "<init>", "()V"));
    jclass propertiesClass = env->FindClass("java/util/Properties");
    jobject properties = env->NewObject(propertiesClass, env->GetMethodID(propertiesClass, "<init>", "()V"));
    const QByteArray url = ("jdbc:sqlite:" + database).toUtf8();
    jobject connection = env->CallObjectMethod(
        driver,
        env->GetMethodID(driverClass, "connect",
                         "(Ljava/lang/String;Ljava/util/Properties;)Ljava/sql/Connection;"),
        env->NewStringUTF(url.constData()), properties);
    if (!connection)
        return failed("the connection failed");
    jclass connectionClass = env->FindClass("java/sql/Connection");
    jobject statement = env->CallObjectMethod(
        connection, env->GetMethodID(connectionClass, "createStatement", "()Ljava/sql/Statement;"));
    jclass statementClass = env->FindClass("java/sql/Statement");
    jobject rows = env->CallObjectMethod(
        statement,
        env->GetMethodID(statementClass, "executeQuery", "(Ljava/lang/String;)Ljava/sql/ResultSet;"),
        env->NewStringUTF(query.toUtf8().constData()));
    if (!rows)
        return failed("the query failed");
    jclass rowsClass = env->FindClass("java/sql/ResultSet");
    const jmethodID next = env->GetMethodID(rowsClass, "next", "()Z");
    const jmethodID getString = env->GetMethodID(rowsClass, "getString", "(I)Ljava/lang/String;");
    while (env->CallBooleanMethod(rows, next))
        env->DeleteLocalRef(env->CallObjectMethod(rows, getString, jint(1)));
    if (env->ExceptionCheck())
        return failed("reading the rows failed");
    return {};
}

class FloorWindow : public QWidget
{
public:
    FloorWindow(QString database, QString query) : database_(std::move(database)), query_(std::move(query)) {}

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QWidget::paintEvent(event);
        if (!painted_)
            QTimer::singleShot(0, this, [this] { readThroughJava(); });
        painted_ = true;
    }

private:
    void readThroughJava()
    {
        const Bundle bundle = Bundle::mainBundle();
        if (!launcher_.start(bundle.infoDictionary(), bundle.bundlePath())) {
            say("failed: the VM did not start " + launcher_.heldConfigError());
            return;
        }
        const QString failure = readRows(launcher_.environment(), database_, query_);
        say(failure.isEmpty() ? QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz"))
                              : "failed: " + failure);
    }

    QString database_;
    QString query_;
    JavaVirtualMachineLauncher launcher_;
    bool painted_ = false;
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        say("failed: usage: bench_app_physical_floor <database file> <query>");
        return 2;
    }
    FloorWindow window(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    window.resize(800, 600);
    window.show();
    return app.exec();
}
