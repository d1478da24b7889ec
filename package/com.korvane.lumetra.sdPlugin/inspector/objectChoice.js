// The dropdown of a key bound to one name: Lumetra's scenes, hotkeys or outputs, and the key's pick.
'use strict';

// The dropdown's entries: Lumetra's names in Lumetra's order (none before the list arrives),
// and the key's current choice in front when the list lacks it, so the inspector never hides
// what the key does. It is marked missing only once Lumetra's list says so.
function dropdownEntries(names, current) {
  const listed = (names || []).filter((name) => typeof name === 'string');
  const entries = listed.map((name) => ({ name, missing: false }));
  if (current !== '' && !listed.includes(current)) {
    entries.unshift({ name: current, missing: names !== null });
  }
  return entries;
}

function objectNameOf(settings) {
  const name = settings.lm_object_name;
  return typeof name === 'string' ? name : '';
}

class ObjectChoice {
  // `change` takes the settings members a pick changes.
  constructor(document, kind, strings, change) {
    this.document = document;
    this.kind = kind;
    this.strings = strings;
    this.change = change;
    this.select = document.getElementById('object');
    this.current = '';
    this.names = null; // null until Lumetra's list arrives
    this.blocked = false;
    this.rendered = '';
    document.getElementById('object-label').textContent = strings.get(kind, 'Label');
    this.select.addEventListener('change', () => this.pick(this.select.value));
    document.getElementById('object-row').hidden = false;
  }

  showSettings(settings) {
    this.current = objectNameOf(settings);
    this.render();
  }

  // Lumetra's names (null before the first list); `blocked` while a notice says Lumetra cannot be reached.
  offer(names, blocked) {
    this.names = names;
    this.blocked = blocked;
    this.render();
  }

  pick(name) {
    this.current = name;
    this.change({ lm_object_name: name });
    this.render();
  }

  // Rebuilds the options only when they change: the list arrives every two seconds and
  // rebuilding would disturb a user who is choosing. Settings may still move the choice between
  // options that stay.
  render() {
    const entries = dropdownEntries(this.names, this.current);
    const placeholder = this.current === '' ? this.placeholderText() : null;
    const wanted = JSON.stringify([entries, placeholder]);
    this.select.disabled = this.names === null || this.blocked;
    if (wanted === this.rendered) {
      if (this.select.value !== this.current) this.select.value = this.current;
      return;
    }
    this.rendered = wanted;
    const options = entries.map(({ name, missing }) => {
      const option = this.document.createElement('option');
      option.value = name;
      option.textContent = missing ? this.strings.missing(name) : name;
      return option;
    });
    if (placeholder !== null) {
      const option = this.document.createElement('option');
      option.value = '';
      option.disabled = true;
      option.textContent = placeholder;
      options.unshift(option);
    }
    this.select.replaceChildren(...options);
    this.select.value = this.current;
  }

  placeholderText() {
    if (this.names === null) return this.strings.get('Waiting');
    return this.strings.get(this.kind, this.names.length === 0 ? 'None' : 'Choose');
  }
}
