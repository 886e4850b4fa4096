// What the vertex-buffer module offers the start-up and shut-down.
#pragma once

// At the levels with buffer objects (21 and 32): the standard-shape buffer
// ids and the point-marker buffers. Called once after the level decision.
void diVBOInit();
// Deletes every buffer of the module.
void diVBOClearAll();
