#pragma once

#include <QString>
#include <QWidget>

#include <functional>

// One picture of a window for `make screenshot`. A scene sets its window up in
// a fresh temporary program folder (the shipped phone book is copied there),
// shows it and hands it to Shoot.
class SceneCamera
{
public:
    explicit SceneCamera(QString folder);
    // Lets the window settle, then saves what it shows as <name>.png.
    void Shoot(QWidget* window, const QString& name);
    // Where the pictures go, for a scene that writes its own (a printed page).
    QString Folder() const { return folder_; }

private:
    QString folder_;
};

using SceneFunction = std::function<void(SceneCamera&)>;

// Registers a scene at start-up; scenes run in the order of their names.
struct SceneRegistration
{
    SceneRegistration(const char* name, SceneFunction scene);
};

#define PHONEBOOK_SCENE(name)                                                             \
    static void Scene_##name(SceneCamera& camera);                                        \
    static const SceneRegistration sceneRegistration_##name(#name, Scene_##name);         \
    static void Scene_##name(SceneCamera& camera)
