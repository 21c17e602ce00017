// kyv_make_demo_db <file> [--schema-only]: writes the host's database with its demo data (or its
// schema alone) to <file>, replacing what is there.
#include <cstdio>
#include <cstring>

#include "hostdb.h"

int main(int argc, char** argv)
{
    bool schemaOnly = argc == 3 && std::strcmp(argv[2], "--schema-only") == 0;
    if (argc < 2 || (argc == 3 && !schemaOnly) || argc > 3) {
        std::fprintf(stderr, "usage: kyv_make_demo_db <file> [--schema-only]\n");
        return 2;
    }
    try {
        hostdb::CreateDatabase(argv[1], !schemaOnly);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kyv_make_demo_db: %s\n", e.what());
        return 1;
    }
    return 0;
}
