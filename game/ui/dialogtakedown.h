#pragma once
// What follows when the window system takes a dialog down unanswered (its
// script failed, or it showed no way out): the window that opened it hears
// it closed unanswered and lights again, and the words the dialog was to
// tell come as a plain message.

void InstallDialogTakeDown();
void RemoveDialogTakeDown();
