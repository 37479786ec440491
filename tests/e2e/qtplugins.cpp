// Prints the keys of the Qt plugins of one kind (platforms, platforminputcontexts, ...) that
// this Qt finds, one a line. The keys come from each plugin's metadata, as Qt's own loader reads
// them, so a test asks Qt what it can load instead of guessing a file name (Qt 6.11 renamed the
// Wayland platform plugin's file). Usage: qtplugins KIND
#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: qtplugins KIND\n");
        return 2;
    }
    const QCoreApplication app(argc, argv);
    const QString kind = QString::fromLocal8Bit(argv[1]);
    for (const QString &folder : QCoreApplication::libraryPaths()) {
        const QDir plugins(folder + u'/' + kind);
        for (const QString &file : plugins.entryList(QDir::Files)) {
            // Reads the metadata from the file without loading the library.
            const QJsonObject metaData = QPluginLoader(plugins.filePath(file)).metaData();
            const QJsonArray keys = metaData.value(QLatin1String("MetaData"))
                                        .toObject()
                                        .value(QLatin1String("Keys"))
                                        .toArray();
            for (const QJsonValue &key : keys)
                std::printf("%s\n", qPrintable(key.toString()));
        }
    }
    return 0;
}
