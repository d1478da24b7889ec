-- Turns the named output on or off.
lumetra.set_output("OBJECT_NAME", "ENABLED_STATE" == "true")
