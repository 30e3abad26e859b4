// vontari_scale_icon INPUT OUTPUT SIZE: writes INPUT scaled smoothly to SIZE x SIZE pixels as PNG (the
// launcher icons of the hicolor theme, made at build time from the one branding icon).
#include <QCoreApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    bool ok = false;
    const int size = arguments.value(3).toInt(&ok);
    if (arguments.size() != 4 || !ok || size <= 0) {
        std::fprintf(stderr, "usage: vontari_scale_icon INPUT OUTPUT SIZE\n");
        return 2;
    }
    const QImage input(arguments.at(1));
    if (input.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(arguments.at(1)));
        return 1;
    }
    const QImage scaled = input.convertToFormat(QImage::Format_ARGB32)
                              .scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!scaled.save(arguments.at(2), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(arguments.at(2)));
        return 1;
    }
    return 0;
}
