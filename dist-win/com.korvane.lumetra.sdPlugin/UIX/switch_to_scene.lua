-- Makes the named scene Lumetra's current scene.
lumetra.switch_scene("OBJECT_NAME")
