/*
 * Photographs the about window as built, with nothing arranged beforehand.
 */
#include "Scene.h"

#include "ui/about/frmAbout.h"

PHONEBOOK_SCENE(about)
{
    frmAbout about;
    camera.Shoot(&about, QStringLiteral("about"));
}
