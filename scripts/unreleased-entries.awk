# Prints a changelog's entries under "## Unreleased" (bracketed or not): the lines that are
# neither blank nor a "### Added"-style group heading, up to the next "## " heading or link line.
/^## / { inside = ($0 ~ /^## \[?Unreleased\]?[[:space:]]*$/); next }
/^\[[^]]+\]: / { inside = 0 }
inside && !/^[[:space:]]*$/ && !/^### / { print }
