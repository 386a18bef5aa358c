#include "QtTranslation.h"

#include <QCoreApplication>

TQtTranslation::TQtTranslation()
{
    // Italian whatever the system's language: the program's own texts are.
    FLoaded = FTranslator.load(QStringLiteral("qtbase_it"), QtTranslationsFolder()) &&
              QCoreApplication::installTranslator(&FTranslator);
}

TQtTranslation::~TQtTranslation()
{
    if (FLoaded)
        QCoreApplication::removeTranslator(&FTranslator);
}
