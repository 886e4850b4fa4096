#include <morvel/disp/module.h>

#include <morvel/disp/materials.h>

namespace HbDi {

ModuleLog* Module::_moduleLog = nullptr;
BufferManager* Module::_bufferManager = nullptr;
MaterialManager* Module::_materialManager = nullptr;

bool Module::init()
{
    if (!_moduleLog)
        _moduleLog = new ModuleLog;
    if (!_bufferManager)
        _bufferManager = new BufferManager;
    if (!_materialManager)
        _materialManager = new MaterialManager;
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
}

ModuleLog& Module::log()
{
    if (!_moduleLog)
        _moduleLog = new ModuleLog;
    return *_moduleLog;
}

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

}  // namespace HbDi

int diModInit()
{
    return HbDi::Module::init() ? 1 : 0;
}

void diModExit()
{
    HbDi::Module::release();
}
