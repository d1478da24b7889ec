// A scene cycle's list: the scenes its presses step through, in order, picked from Lumetra's scenes.
'use strict';

// The key's list as the editor shows it: its names in their order; anything that is not a name is left out.
function sceneListOf(settings) {
  const list = settings.lm_scene_list;
  return Array.isArray(list) ? list.filter((name) => typeof name === 'string') : [];
}

// `list` with its entry at `from` moved to `to`.
function moved(list, from, to) {
  const result = [...list];
  result.splice(to, 0, ...result.splice(from, 1));
  return result;
}

class SceneList {
  // `change` takes the settings members an edit changes.
  constructor(document, strings, change) {
    const element = (id) => document.getElementById(id);
    this.document = document;
    this.strings = strings;
    this.change = change;
    this.items = element('scene-list');
    this.empty = element('scene-list-empty');
    this.add = element('scene-add');
    this.addButton = element('scene-add-button');
    this.list = [];
    this.names = null; // null until Lumetra's list arrives
    this.blocked = false;
    this.renderedItems = '';
    this.renderedChoices = '';
    element('scene-list-label').textContent = strings.get('scenecycle', 'Label');
    this.empty.textContent = strings.get('scenecycle', 'Empty');
    this.add.setAttribute('aria-label', strings.get('scenecycle', 'Choose'));
    // A sign rather than the word, which in some languages would leave the dropdown too narrow to read.
    this.addButton.title = strings.get('scenecycle', 'Add');
    this.addButton.setAttribute('aria-label', this.addButton.title);
    this.add.addEventListener('change', () => this.render());
    this.addButton.addEventListener('click', () => this.append(this.add.value));
    this.items.addEventListener('click', (event) => {
      const button = event.target.closest('button');
      if (button) this.edit(button.dataset.edit, Number(button.closest('li').dataset.index));
    });
    element('scene-cycle').hidden = false;
  }

  showSettings(settings) {
    this.list = sceneListOf(settings);
    this.render();
  }

  // Lumetra's scenes (null before the first list); `blocked` while a notice says Lumetra cannot be reached.
  offer(names, blocked) {
    this.names = names;
    this.blocked = blocked;
    this.render();
  }

  append(name) {
    if (name === '' || this.list.includes(name)) return;
    this.store([...this.list, name]);
    this.add.focus();
  }

  edit(what, index) {
    const last = this.list.length - 1;
    if (what === 'up' && index > 0) {
      this.store(moved(this.list, index, index - 1));
      this.focus(index - 1, 'up', 'down');
    } else if (what === 'down' && index < last) {
      this.store(moved(this.list, index, index + 1));
      this.focus(index + 1, 'down', 'up');
    } else if (what === 'remove') {
      this.store(this.list.filter((_, at) => at !== index));
      this.focus(Math.min(index, last - 1), 'remove');
    }
  }

  store(list) {
    this.list = list;
    this.change({ lm_scene_list: list });
    this.render();
  }

  // Keeps the keyboard on the entry it was working on (or on the one that took a removed
  // entry's place), so that a key held on a button goes on moving the same scene.
  focus(index, ...edits) {
    const item = this.items.children[index];
    const buttons = item ? edits.map((edit) => item.querySelector(`[data-edit="${edit}"]`)) : [];
    (buttons.find((button) => !button.disabled) || this.add).focus();
  }

  render() {
    this.renderItems();
    this.renderChoices();
  }

  // A name is marked missing only once Lumetra's list says so. The entries are rebuilt only when
  // they change: the list arrives every two seconds and must not take the focus from a button.
  renderItems() {
    const entries = this.list.map((name) => ({ name, missing: this.names !== null && !this.names.includes(name) }));
    this.empty.hidden = entries.length > 0;
    const wanted = JSON.stringify(entries);
    if (wanted === this.renderedItems) return;
    this.renderedItems = wanted;
    this.items.replaceChildren(...entries.map(({ name, missing }, index) => {
      const item = this.document.createElement('li');
      item.dataset.index = String(index);
      const text = this.document.createElement('span');
      text.className = missing ? 'name missing' : 'name';
      text.textContent = missing ? this.strings.missing(name) : name;
      text.title = text.textContent;
      item.append(text,
        this.button('up', '↑', 'MoveUp', index === 0),
        this.button('down', '↓', 'MoveDown', index === entries.length - 1),
        this.button('remove', '×', 'Remove', false));
      return item;
    }));
  }

  button(edit, glyph, word, disabled) {
    const button = this.document.createElement('button');
    button.type = 'button';
    button.dataset.edit = edit;
    button.textContent = glyph;
    button.title = this.strings.get('scenecycle', word);
    button.setAttribute('aria-label', button.title);
    button.disabled = disabled;
    return button;
  }

  // The scenes to add: Lumetra's, in its order, less those in the list already, under a
  // placeholder that says what there is to do; rebuilt only when they change, as the entries are.
  renderChoices() {
    const names = (this.names || []).filter((name) => typeof name === 'string');
    const choices = names.filter((name) => !this.list.includes(name));
    const placeholder = this.placeholderText(names, choices);
    const wanted = JSON.stringify([choices, placeholder]);
    this.add.disabled = this.names === null || this.blocked || choices.length === 0;
    if (wanted !== this.renderedChoices) {
      this.renderedChoices = wanted;
      const chosen = this.add.value;
      this.add.replaceChildren(this.option('', placeholder, true), ...choices.map((name) => this.option(name, name, false)));
      this.add.value = choices.includes(chosen) ? chosen : '';
    }
    this.addButton.disabled = this.add.disabled || this.add.value === '';
  }

  option(value, text, disabled) {
    const option = this.document.createElement('option');
    option.value = value;
    option.textContent = text;
    option.disabled = disabled;
    return option;
  }

  placeholderText(names, choices) {
    if (this.names === null) return this.strings.get('Waiting');
    if (names.length === 0) return this.strings.get('scenecycle', 'None');
    return this.strings.get('scenecycle', choices.length === 0 ? 'AllAdded' : 'Choose');
  }
}
