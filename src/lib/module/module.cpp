/*
 * Holds the log and the managers that the whole process shares. Each is made by init or on first
 * use, whichever comes first, and release deletes them and resets the pointers, so a later call
 * builds new ones. Buffers are the exception: with a current context they belong to its group's
 * manager.
 */
#include <morvel/disp/module.h>

#include <morvel/disp/materials.h>
#include <morvel/disp/scene.h>

namespace HbDi {

ModuleLog* Module::_moduleLog = nullptr;
BufferManager* Module::_bufferManager = nullptr;
MaterialManager* Module::_materialManager = nullptr;
SceneManager* Module::_sceneManager = nullptr;

bool Module::init()
{
    if (!_moduleLog)
        _moduleLog = new ModuleLog;
    if (!_bufferManager)
        _bufferManager = new BufferManager;
    if (!_materialManager)
        _materialManager = new MaterialManager;
    if (!_sceneManager)
        _sceneManager = new SceneManager;
    return true;
}

void Module::release()
{
    delete _moduleLog;
    _moduleLog = nullptr;
    delete _bufferManager;
    _bufferManager = nullptr;
    delete _materialManager;
    _materialManager = nullptr;
    delete _sceneManager;
    _sceneManager = nullptr;
}

ModuleLog& Module::log()
{
    if (!_moduleLog)
        _moduleLog = new ModuleLog;
    return *_moduleLog;
}

// The module's own manager serves only while no context is current. Buffers put there are not
// found once a context is current, because the two managers share nothing.
BufferManager& Module::bufMan()
{
    if (Context* context = Context::currentContext())
        return *context->resource()->bufferManager();
    log().warn("current context is null");
    if (!_bufferManager)
        _bufferManager = new BufferManager;
    return *_bufferManager;
}

MaterialManager& Module::matMan()
{
    if (!_materialManager)
        _materialManager = new MaterialManager;
    return *_materialManager;
}

SceneManager& Module::sceneMan()
{
    if (!_sceneManager)
        _sceneManager = new SceneManager;
    return *_sceneManager;
}

}  // namespace HbDi

int diModInit()
{
    return HbDi::Module::init() ? 1 : 0;
}

void diModExit()
{
    HbDi::Module::release();
}
