/*
 * Builds a GL program from a vertex and a fragment source and owns it until destruction. The
 * constructor compiles both stages, links them and stores the id only on success, so a nonzero id
 * means a linked program. A GL context must be current for construction, lookups and destruction.
 */
#include "app/frontend/ShaderProgram.h"

#include <vector>

namespace epoch {

ShaderProgram::ShaderProgram(Log& log, const char* programName, const char* vertexSource,
                             const char* fragmentSource)
    : name(programName) {
    // Both stages are compiled even if the first fails, so one run logs the errors of both.
    // Compile puts the name in its message, which is why the name is set in the initializer list.
    const GLuint vertex = Compile(log, GL_VERTEX_SHADER, vertexSource);
    const GLuint fragment = Compile(log, GL_FRAGMENT_SHADER, fragmentSource);
    if (vertex && fragment) {
        const GLuint linked = glCreateProgram();
        glAttachShader(linked, vertex);
        glAttachShader(linked, fragment);
        glLinkProgram(linked);
        GLint ok = GL_FALSE;
        glGetProgramiv(linked, GL_LINK_STATUS, &ok);
        if (ok == GL_TRUE) {
            program = linked;
        } else {
            GLint length = 0;
            glGetProgramiv(linked, GL_INFO_LOG_LENGTH, &length);
            // The reported length counts the terminating zero. Keeping at least one zeroed byte
            // makes data() a valid empty string when the driver has no message.
            std::vector<char> message(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
            glGetProgramInfoLog(linked, length, nullptr, message.data());
            log.Error("Renderer: shader '" + name + "' does not link: " + message.data());
            glDeleteProgram(linked);
        }
    }
    // GL keeps an attached shader alive until its program is deleted, so this only gives up our
    // handles. It also frees the one good shader when the other failed.
    if (vertex) glDeleteShader(vertex);
    if (fragment) glDeleteShader(fragment);
}

ShaderProgram::~ShaderProgram() {
    if (program) glDeleteProgram(program);
}

GLint ShaderProgram::Uniform(const char* uniformName) const {
    return program ? glGetUniformLocation(program, uniformName) : -1;
}

GLuint ShaderProgram::Compile(Log& log, GLenum stage, const char* source) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> message(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
    glGetShaderInfoLog(shader, length, nullptr, message.data());
    log.Error("Renderer: " + std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader of '" +
              name + "' does not compile: " + message.data());
    glDeleteShader(shader);
    // GL never uses 0 as a shader name, so the constructor can take it as failure.
    return 0;
}

}  // namespace epoch
