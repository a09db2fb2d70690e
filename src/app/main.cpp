// Program entry: the application scene runs the program with its parts (app/program/ProgramParts.h).
#include <QApplication>

#include "app/QuorvaleApp.h"
#include "app/program/ProgramParts.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    qv::app::SceneOptions options;
    for (int i = 0; i < argc; ++i)
        options.arguments.emplace_back(argv[i]);
    qv::app::addProgramParts(options);
    qv::app::QuorvaleApp scene(std::move(options));
    return scene.run();
}
