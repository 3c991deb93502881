/*
 * Out-of-line virtual destructor for the abstract camera interface.
 */
#include "camera/Camera.h"

Camera::~Camera() = default;
