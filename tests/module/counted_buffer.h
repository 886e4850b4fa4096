// A vertex buffer that counts its destructions, for ownership tests.
#pragma once

#include <morvel/disp/module.h>

namespace morvel::test {

class CountedBuffer : public HbDi::VertexBuffer {
public:
    CountedBuffer(Type type, int* destroyed) : destroyed_(destroyed) { setType(type); }
    ~CountedBuffer() override { ++*destroyed_; }
    int draw() override { return 1; }

private:
    int* destroyed_;
};

}  // namespace morvel::test
