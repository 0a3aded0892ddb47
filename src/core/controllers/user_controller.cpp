#include "core/controllers/user_controller.h"

UserController &UserController::instance()
{
    static UserController controller;
    return controller;
}
