#pragma once

#include <GLES3/gl3.h>

#include <string>

#include "platform/base/Log.h"

namespace epoch {

// One linked GLSL ES 3.00 program. Compile and link problems are logged with the
// driver's message and leave the program invalid (drawing with it does nothing),
// so a broken shader never stops the game.
class ShaderProgram {
public:
    ShaderProgram(Log& log, const char* name, const char* vertexSource, const char* fragmentSource);
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    bool Valid() const { return program != 0; }
    GLuint Id() const { return program; }
    // -1 for a uniform the program does not use (setting it then does nothing).
    GLint Uniform(const char* uniformName) const;

private:
    GLuint Compile(Log& log, GLenum stage, const char* source);

    std::string name;
    GLuint program = 0;
};

}  // namespace epoch
