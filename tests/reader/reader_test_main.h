#pragma once

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTest>
#include <QtWebEngineQuick>

// Qt WebEngine must be initialised before the application object exists.
#define READER_WEBENGINE_TEST_MAIN(TestClass)                                                                \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                                          \
        QtWebEngineQuick::initialize();                                                                      \
        QGuiApplication app(argc, argv);                                                                     \
        TestClass test;                                                                                      \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
