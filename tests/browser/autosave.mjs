// No typed text is lost when the session runs out: the editor keeps its text
// on the server while it is typed, in the browser when the server answers
// 401, and offers it back after a new login, for a new article and for an
// existing one. A new article's text becomes a draft by itself at its first
// save: listed, opened again by a reload, and published. The editor's save
// interval and session time-out are its #autosave element's data
// attributes, set short here.
//   node autosave.mjs BASE_URL SCREENSHOT_FOLDER   (the admin password in ORVO_PASSWORD)
import { check, fillBody, logInAsAdmin, runSteps } from './harness.mjs';

const kRun = Date.now().toString(36);
const kPage = '/admin/news/Autosave.asp';
const kAdded = 'The article has been added.';
const localKey = (target) => `orvo-autosave|admin|${target}`;

// What the person types into a new article; `late` after the session ran out.
const kTyped = {
  Title: `Night ferry ${kRun}`,
  sTitle: 'Three boats a week',
  Content: '<p>The night ferry sails again from May.</p>',
  Keyword: 'ferry|harbour',
  Author: 'Ann Lee',
};
const kLate = { Content: `${kTyped.Content}\n<p>Typed after the session ran out.</p>`, Source: 'Harbour office' };

async function logIn(t) {
  await logInAsAdmin(t);
}

// The editor at `query`, saving every `interval` seconds; resolves once it
// asked the server for a kept text, with that answer's status.
async function openEditor(t, query, interval = '0.3') {
  const { page } = t;
  const asked = page.waitForResponse((r) => r.url().includes(`${kPage}?Target=`));
  await page.goto(t.url(`/admin/news/NewsAdd.asp${query}`));
  await page.locator('#autosave').evaluate((el, s) => el.setAttribute('data-interval', s), interval);
  return (await asked).status();
}

// The next save the editor posts whose form holds `part` (urlencoded), with
// its answer; asked for before the typing that causes it.
function nextSave(page, part = '') {
  return page.waitForResponse(
    (r) =>
      r.url().endsWith(kPage) &&
      r.request().method() === 'POST' &&
      !r.request().postData().includes('Drop=') &&
      new URLSearchParams(r.request().postData()).get('Fields').includes(part),
    { timeout: 5000 },
  );
}

async function fill(page, values) {
  for (const [name, value] of Object.entries(values)) {
    if (name === 'Content') await fillBody(page, value);
    else await page.locator(`#editor-form [name="${name}"]`).fill(value);
  }
}

async function expectValues(page, values) {
  for (const [name, value] of Object.entries(values)) {
    const now = await page.locator(`#editor-form [name="${name}"]`).first().inputValue();
    check(now === value, `${name} reads ${JSON.stringify(now)}, not ${JSON.stringify(value)}`);
  }
}

const localText = (page, key) => page.evaluate((k) => window.localStorage.getItem(k), key);

// The draft a save's answer names; none when the text went into no draft.
async function draftOfSave(response) {
  const answer = await response.json();
  return answer.draft_id === undefined ? null : String(answer.draft_id);
}

// An idle editor asks nothing of the server, even at the session's end;
// typed text is saved a little before the time-out, long before the interval.
// (Keywords alone make no draft: the text stays a new article's.)
async function savedBeforeTheTimeOut(t) {
  const { page } = t;
  await openEditor(t, '', '1000');
  const posts = [];
  page.on('request', (r) => r.url().endsWith(kPage) && r.method() === 'POST' && posts.push(r));
  await page.locator('#autosave').evaluate((el) => el.setAttribute('data-timeout', '3'));
  await page.waitForTimeout(2500);
  check(posts.length === 0, 'the idle editor posted to the server');
  const saved = nextSave(page);
  await page.locator('#Keyword').fill(`idle then typed ${kRun}`);
  check((await saved).status() === 200, 'the save before the time-out failed');
  // Not kept for the test's later steps.
  await page.evaluate(
    (p) => fetch(p, { method: 'POST', body: new URLSearchParams({ Target: 'new', Drop: '1' }) }),
    kPage,
  );
}

// A new article: what is typed reaches the server at the next save, the
// first one with the title making the draft that the editor edits from then.
async function typeANewArticle(t) {
  const { page } = t;
  check((await openEditor(t, '')) === 404, 'a text was kept for a new article already');
  check(await page.locator('#autosave-offer').isHidden(), 'an offer without a kept text');
  await page.locator('#CategoryID').selectOption({ label: 'News' });
  const whole = nextSave(page, 'recommend=Yes');
  await fill(page, kTyped);
  await page.locator('#NewsRate-1').check();
  await page.locator('#NewsRate-3').check();
  await page.locator('#recommend').check();
  const saved = await whole;
  check(saved.status() === 200, `the save was answered ${saved.status()}`);
  t.state.draft = await draftOfSave(saved);
  check(t.state.draft, 'the text went into no draft');
  await page.locator('#autosave-status').getByText('Saved as a draft at').waitFor();
  check((await page.locator('input[name=DraftID]').inputValue()) === t.state.draft, 'the form names no draft');
  check(new URL(page.url()).searchParams.get('DraftID') === t.state.draft, `the address is ${page.url()}`);
}

// The session ends (its cookie is gone): the next save is answered 401, the
// text stays in this browser, the page says so, and Publish keeps the form.
async function sessionRunsOut(t) {
  const { page } = t;
  await page.context().clearCookies();
  const refused = nextSave(page, 'Harbour+office');
  await fill(page, kLate);
  check((await refused).status() === 401, 'the save without a session was not answered 401');
  await page.locator('#autosave-problem').getByText('The session has run out').waitFor();
  const kept = JSON.parse((await localText(page, localKey(`draft:${t.state.draft}`))) || '{}');
  check(kept.fields && new URLSearchParams(kept.fields).get('Source') === kLate.Source, 'the browser kept no text');
  const tried = nextSave(page);
  await page.locator('#save').click();
  check((await tried).status() === 401, 'Publish did not try the session first');
  await page.waitForTimeout(300);
  check(new URL(page.url()).pathname === '/admin/news/NewsAdd.asp', `Publish without a session led to ${page.url()}`);
  await expectValues(page, kLate);
}

// After a new login the home names the kept text and leads to its editor,
// which opens the draft as it was last saved and offers the newest text
// (this browser's); Restore brings every field back.
async function restoreAfterLogin(t) {
  const { page } = t;
  await logIn(t);
  const link = page.locator('#unsaved a.unsaved-edit', { hasText: kTyped.Title });
  await link.first().waitFor();
  const asked = page.waitForResponse((r) => r.url().includes(`${kPage}?Target=draft%3A${t.state.draft}`));
  await Promise.all([page.waitForURL(/NewsAdd\.asp\?DraftID=/), link.first().click()]);
  check((await asked).status() === 200, 'the server kept no text');
  await page.locator('#autosave-offer').getByText(/^Unsaved text from \d\d:\d\d\./).waitFor();
  await page.screenshot({ path: t.shot('offer') });
  await expectValues(page, { ...kTyped, Source: '' });
  const saved = nextSave(page);
  await page.locator('#autosave-restore').click();
  check(await page.locator('#autosave-offer').isHidden(), 'the offer stays after Restore');
  await expectValues(page, { ...kTyped, ...kLate });
  for (const box of ['#NewsRate-1', '#NewsRate-3', '#recommend'])
    check(await page.locator(box).isChecked(), `${box} is not ticked again`);
  check(!(await page.locator('#NewsRate-2').isChecked()), '#NewsRate-2 was ticked');
  check((await page.locator('#CategoryID').inputValue()) === String(1), 'the category is not News again');
  check((await page.locator('#CategoryName').inputValue()) === 'News', 'the category name is not News again');
  check((await saved).status() === 200, 'the restored text was not saved in the new session');
  check((await localText(page, localKey(`draft:${t.state.draft}`))) === null, 'the browser still keeps what the server has');
}

// Added (its draft's editor still has the new article's button), the
// article's kept text and its draft are gone: a new editor offers nothing.
async function publishDropsTheText(t) {
  const { page } = t;
  await Promise.all([page.waitForURL(/Done\.asp/), page.locator('#save').click()]);
  const result = await page.locator('body').innerText();
  check(result.includes(kAdded), `the result reads: ${result}`);
  check((await openEditor(t, '')) === 404, 'the published text is still kept');
  check(await page.locator('#autosave-offer').isHidden(), 'the published text is offered');
  await page.goto(t.url('/admin/base/menu.asp'));
  check(await page.locator('#unsaved').isHidden(), 'the home still lists a kept text');
  check((await page.locator(`#draft-open-${t.state.draft}`).count()) === 0, 'the home still lists the draft');
  const query = new URLSearchParams({ CategoryName: 'News', CategoryID: 1, q: kTyped.Title });
  await page.goto(t.url(`/admin/news/NewsManage.asp?${query}`));
  t.state.newsId = await page.locator('#article-list tbody tr').first().getAttribute('data-news-id');
  check(t.state.newsId, 'the published article is not in the list');
}

const kChanged = { Title: `Night ferry moved ${kRun}`, Content: '<p>From June, not May.</p>', Author: 'Bo Chen' };

// An existing article: the change typed is kept; the session ends; after a
// new login its editor offers the change back over the stored article.
async function changeAnArticle(t) {
  const { page } = t;
  check((await openEditor(t, `?NewsID=${t.state.newsId}`)) === 404, 'a text was kept for the article');
  const whole = nextSave(page, 'Bo+Chen');
  await fill(page, kChanged);
  const saved = await whole;
  check(saved.status() === 200, `the save was answered ${saved.status()}`);
  await page.context().clearCookies();
  await logIn(t);
  const link = page.locator(`#unsaved li[data-target="news:${t.state.newsId}"] a`);
  check((await link.count()) === 1, 'the home does not list the changed article');
  await Promise.all([page.waitForURL(/NewsAdd\.asp\?NewsID=/), link.click()]);
  await page.locator('#autosave-offer').waitFor();
  await expectValues(page, { Title: kTyped.Title, Author: kTyped.Author });
  await page.locator('#autosave-restore').click();
  await expectValues(page, kChanged);
  await Promise.all([page.waitForURL(/Done\.asp/), page.locator('#save').click()]);
  const result = await page.locator('body').innerText();
  check(result.includes('The article has been changed.'), `the result reads: ${result}`);
  check((await openEditor(t, `?NewsID=${t.state.newsId}`)) === 404, 'the stored change is still kept');
  await expectValues(page, kChanged);
}

// Discard drops the kept text (the one restored above and never stored):
// the editor opened again offers nothing.
async function discard(t) {
  const { page } = t;
  check((await openEditor(t, `?NewsID=${t.state.newsId}`)) === 200, 'the text was not kept');
  await page.locator('#autosave-offer').waitFor();
  const dropped = page.waitForResponse((r) => r.url().endsWith(kPage) && r.request().postData().includes('Drop=1'));
  await page.locator('#autosave-discard').click();
  check((await dropped).status() === 200, 'the discard failed');
  check(await page.locator('#autosave-offer').isHidden(), 'the offer stays after Discard');
  check((await openEditor(t, `?NewsID=${t.state.newsId}`)) === 404, 'the discarded text is still kept');
  await expectValues(page, kChanged);
}

// Typing the server never got (the session was gone before the first save)
// is kept in this browser alone: the home lists it from there after a new
// login, and its editor offers it.
async function keptInTheBrowserAlone(t) {
  const { page } = t;
  await openEditor(t, `?NewsID=${t.state.newsId}`);
  await page.context().clearCookies();
  const refused = nextSave(page, 'Never+on+the+server');
  await fill(page, { sTitle: `Never on the server ${kRun}` });
  check((await refused).status() === 401, 'the save without a session was not answered 401');
  await logIn(t);
  const item = page.locator(`#unsaved li[data-target="news:${t.state.newsId}"]`);
  await item.waitFor();
  check((await item.innerText()).includes('kept in this browser'), `the home lists: ${await item.innerText()}`);
  await Promise.all([page.waitForURL(/NewsAdd\.asp\?NewsID=/), item.locator('a').click()]);
  await page.locator('#autosave-offer').waitFor();
  const saved = nextSave(page, 'Never+on+the+server');
  await page.locator('#autosave-restore').click();
  await expectValues(page, { ...kChanged, sTitle: `Never on the server ${kRun}` });
  check((await saved).status() === 200, 'the restored text was not saved');
  check((await localText(page, `orvo-autosave|admin|news:${t.state.newsId}`)) === null, 'the browser still keeps it');
}

// A title typed in a new article, and the next save has made a draft: on
// the home and in the list as a draft; a reload opens it with the text (no
// offer: the draft holds it), typing goes on into it, and it is published.
async function typingBecomesADraft(t) {
  const { page } = t;
  const title = `Harbour lights ${kRun}`;
  await openEditor(t, '?CategoryName=News&CategoryID=1');
  const made = nextSave(page, 'Harbour+lights');
  await page.getByLabel('Title', { exact: true }).fill(title);
  const draft = await draftOfSave(await made);
  check(draft, 'the first save made no draft');
  await page.locator('#autosave-status').getByText('Saved as a draft at').waitFor();
  const editor = page.url();
  check(new URL(editor).searchParams.get('DraftID') === draft, `the address is ${editor}`);

  await page.goto(t.url('/admin/base/menu.asp'));
  check((await page.locator(`#own-drafts #draft-open-${draft}`).textContent()) === title, 'the home does not list the draft');
  check((await page.locator(`#own-drafts #draft-${draft} td.state`).textContent()) === 'draft', 'the home does not say draft');
  check(await page.locator('#unsaved').isHidden(), 'the home lists the saved draft as unsaved');
  await page.goto(t.url(`/admin/news/NewsManage.asp?${new URLSearchParams({ q: title })}`));
  check((await page.locator(`#article-list tr#draft-${draft} td.state`).textContent()) === 'draft', 'the list does not show the draft');

  const asked = page.waitForResponse((r) => r.url().includes(`${kPage}?Target=draft%3A${draft}`));
  await page.goto(editor);
  await page.locator('#autosave').evaluate((el) => el.setAttribute('data-interval', '0.3'));
  await asked;
  await expectValues(page, { Title: title, DraftID: draft });
  check(await page.locator('#autosave-offer').isHidden(), 'the draft\'s own text is offered');
  const body = `<p>Lit again ${kRun}</p>`;
  const changed = nextSave(page, 'Lit+again');
  await fillBody(page, body);
  check((await draftOfSave(await changed)) === draft, 'the typing went into another draft');
  await page.reload();
  await expectValues(page, { Title: title, Content: body });

  await Promise.all([page.waitForURL(/Done\.asp/), page.locator('#publish').click()]);
  const result = await page.locator('body').innerText();
  check(result.includes(kAdded), `the result reads: ${result}`);
  await page.goto(editor);
  check(new URL(page.url()).searchParams.has('NewsID'), 'the draft does not open its article');
  await page.goto(t.url('/admin/base/menu.asp'));
  check((await page.locator(`#draft-open-${draft}`).count()) === 0, 'the home still lists the published draft');
}

const steps = [
  logIn,
  savedBeforeTheTimeOut,
  typeANewArticle,
  sessionRunsOut,
  restoreAfterLogin,
  publishDropsTheText,
  changeAnArticle,
  keptInTheBrowserAlone,
  discard,
  typingBecomesADraft,
];

const [base, shots] = process.argv.slice(2);
process.exitCode = await runSteps(steps, { base, shots, password: process.env.ORVO_PASSWORD });
