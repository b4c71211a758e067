// tav_mkdb <schema.sql> <database>: makes the empty database of the program folder from the
// schema file, or brings an existing one up to it without touching its rows.

#include "platform/db/Schema.h"

#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tav_mkdb <schema.sql> <database>\n");
        return 2;
    }
    QString error;
    if (!db::applySchema(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[1]), &error)) {
        std::fprintf(stderr, "tav_mkdb: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
