// A pattern matches a value when every member it names matches (objects may have more members);
// arrays match element by element and must have the same length; anything else must be equal.

export function matches(pattern, value) {
    if (Array.isArray(pattern)) {
        return Array.isArray(value) && value.length === pattern.length &&
            pattern.every((item, index) => matches(item, value[index]));
    }
    if (pattern !== null && typeof pattern === 'object') {
        return value !== null && typeof value === 'object' && !Array.isArray(value) &&
            Object.keys(pattern).every((name) => Object.hasOwn(value, name) && matches(pattern[name], value[name]));
    }
    return pattern === value;
}

export function equal(a, b) {
    return matches(a, b) && matches(b, a);
}
