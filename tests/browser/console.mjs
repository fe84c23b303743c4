// The administration console as an editor uses it, on a demo instance; then
// a site made from nothing on an instance without the demo.
//   node console.mjs BASE_URL SCREENSHOT_FOLDER   (the admin password in ORVO_PASSWORD,
//   the bare instance's address and database in ORVO_BARE_URL and ORVO_BARE_DB)
// One function per screen; add a screen by writing its function and putting
// it into `steps` where the editor would reach it.
import { execFileSync } from 'node:child_process';
import { png } from './pictures.mjs';
import { check, fillBody, runSteps, showSource } from './harness.mjs';

// The article the editor writes; its title is unique to the run, so that the
// list's search finds it alone.
const kTitle = `Harbour ferry timetable ${Date.now().toString(36)}`;
const kFirstPage = 'The winter timetable starts on Monday.';
const kSecondPage = 'Late boats run on Fridays only.';
const kNews = 1;
const kSports = 2;

// The article list of a category, searched for the article's title.
function listOf(t, id, name) {
  const query = new URLSearchParams({ CategoryName: name, CategoryID: id, q: kTitle });
  return t.url(`/admin/news/NewsManage.asp?${query}`);
}

// The engine's result box of a form that succeeded, with its message.
async function resultBox(page, message) {
  const box = await page.locator('body').innerText();
  check(box.includes('Done') && box.includes(message), `the result box reads: ${box}`);
}

// The console's result page, where an article form or a list action of the
// console lands when it succeeded, with the engine's message.
async function resultPage(page, message) {
  check(new URL(page.url()).pathname === '/admin/news/Done.asp', `the run landed on ${page.url()}`);
  const notice = await page.locator('#notice').textContent();
  check(notice.includes(message), `the result page reads: ${notice}`);
}

// The login form, with a label on each field.
async function loginForm(t) {
  const { page } = t;
  await page.goto(t.url('/admin/index.htm'));
  check((await page.title()) !== '', 'the login page has no title');
  for (const label of ['User name', 'Password'])
    check((await page.getByLabel(label).count()) === 1, `no field labelled ${label}`);
}

// Logging in as admin leads to a page of the administration.
async function logIn(t) {
  const { page } = t;
  await page.getByLabel('User name').fill('admin');
  await page.getByLabel('Password').fill(t.password);
  await Promise.all([
    page.waitForURL((url) => url.pathname !== '/admin/index.htm'),
    page.getByRole('button', { name: 'Log in' }).click(),
  ]);
  const landed = new URL(page.url());
  check(landed.pathname === '/admin/base/menu.asp', `after the login the browser is at ${landed.pathname}`);
  check((await page.locator('input[type=password]').count()) === 0, 'the login form is shown again');
}

// The console home: the category tree with its links, the latest articles.
async function home(t) {
  const { page } = t;
  check(await page.locator('#category-tree').isVisible(), 'the home shows no category tree');
  for (const id of [kNews, kSports])
    for (const link of ['add', 'list', 'refresh'])
      check((await page.locator(`#${link}-${id}`).count()) === 1, `category ${id} has no #${link}-${id}`);
  check((await page.locator('#latest tbody tr').count()) > 0, 'the home lists no latest articles');
  check(await page.locator('#event-count').isVisible(), 'the home shows no event count');
}

// "Add article" of News opens the editor with News chosen; the body gets
// two pages, the page break put in by its button.
async function editor(t) {
  const { page } = t;
  await Promise.all([page.waitForURL(/NewsAdd\.asp/), page.locator(`#add-${kNews}`).click()]);
  const category = await page.locator('#CategoryID').evaluate((s) => s.options[s.selectedIndex]?.text.trim());
  check(category === 'News', `the editor's category is ${category}`);
  check((await page.locator('#CategoryName').inputValue()) === 'News', 'CategoryName is not filled');
  await page.getByLabel('Title', { exact: true }).fill(kTitle);
  await showSource(page);
  const body = page.locator('#Content');
  await body.click();
  await page.keyboard.type(`<p>${kFirstPage}</p>`);
  await page.locator('#insert-page').click();
  await page.keyboard.type(`<p>${kSecondPage}</p>`);
  const content = await body.inputValue();
  check(content === `<p>${kFirstPage}</p>[qx:page]<p>${kSecondPage}</p>`, `the body reads ${content}`);
  await page.locator('#Keyword').fill('ferry|timetable');
  await page.locator('#Author').fill('Browser test');
}

// The image upload stores a PNG on the site and puts its address at the
// cursor, which is at the end of the body.
async function uploadImage(t) {
  const { page } = t;
  await page.locator('#ImageFile').setInputFiles({ name: 'ferry.png', mimeType: 'image/png', buffer: png(24, 16) });
  await page.locator('#upload-image').click();
  const status = page.locator('#upload-status');
  await status.and(page.locator('[data-address]')).waitFor();
  const address = await status.getAttribute('data-address');
  check(new URL(address).hostname === '127.0.0.1', `the image's address is ${address}`);
  const content = await page.locator('#Content').inputValue();
  check(content.endsWith(`<img src="${address}" alt="">`), `the body does not end in the image: ${content}`);
  t.state.image = address;
}

// The preview opens in a new tab, shows the first page with the title, and
// stores nothing: the article list in another tab does not have it.
async function preview(t) {
  const { page } = t;
  const [tab] = await Promise.all([page.context().waitForEvent('page'), page.locator('#preview').click()]);
  await tab.waitForLoadState();
  check(new URL(tab.url()).pathname === '/admin/news/NewsPreview.asp', `the preview tab is at ${tab.url()}`);
  check(await tab.locator('#preview-banner').isVisible(), 'the preview has no banner');
  const errors = await tab.locator('#preview-errors').allTextContents();
  check(errors.length === 0, `the preview reports: ${errors}`);
  check(await tab.getByText(kTitle).first().isVisible(), 'the preview does not show the title');
  check(await tab.getByText(kFirstPage).isVisible(), 'the preview does not show the first page');
  check((await tab.getByText(kSecondPage).count()) === 0, 'the preview shows the second page on the first');
  await tab.screenshot({ path: t.shot('preview-tab'), fullPage: true });
  await tab.goto(listOf(t, kNews, 'News'));
  check(await tab.locator('#no-rows').isVisible(), 'after the preview the article list has the article');
  await tab.close();
  await page.bringToFront();
}

// Publishing stores the article; the console's result page follows.
async function publish(t) {
  const { page } = t;
  await Promise.all([page.waitForURL(/Done\.asp/), page.locator('#save').click()]);
  await resultPage(page, 'The article has been added.');
}

// The result box's OK leads back to the article list of its category.
// The console's result page leads back the same way.
async function resultOK(t) {
  const { page } = t;
  const ok = new URL(page.url()).pathname === '/admin/news/Done.asp'
    ? page.locator('#done-list')
    : page.getByRole('button', { name: 'OK' });
  await Promise.all([page.waitForURL(/NewsManage\.asp\?.*CategoryID=/), ok.click()]);
}

// The list of News, searched for the title, has the new article alone,
// not approved yet.
async function findInList(t) {
  const { page } = t;
  await resultOK(t);
  check((await page.locator('#page-title').textContent()).includes('News'), 'OK led to another list than News');
  await page.locator('#filter-q').fill(kTitle);
  await Promise.all([page.waitForURL(/q=/), page.locator('#filter-q').press('Enter')]);
  const rows = page.locator('#article-list tbody tr');
  check((await rows.count()) === 1, `the search finds ${await rows.count()} articles`);
  const id = await rows.first().getAttribute('data-news-id');
  check((await page.locator(`#edit-${id}`).textContent()) === kTitle, 'the found row is another article');
  const state = await page.locator(`#state-${id}`).getAttribute('class');
  check(state === 'pending', `the new article's state is ${state}`);
  // On the site once the server's publisher has written what it enqueued.
  await page.locator(`#publish-${id}`, { hasText: /^live$/ }).waitFor({ timeout: 15000 });
  const address = await page.locator(`#address-${id}`).textContent();
  const published = await page.locator(`#view-${id}`).evaluate((a) => a.href);
  check(address === published, `the row shows the address ${address}, its link ${published}`);
  t.state.id = id;
}

// The public page of the article: page 1 links to page 2, which has the
// second page's text and the uploaded image, served from the site.
async function publicPage(t) {
  const { page } = t;
  const [tab] = await Promise.all([page.context().waitForEvent('page'), page.locator(`#view-${t.state.id}`).click()]);
  await tab.waitForLoadState();
  check(await tab.getByText(kFirstPage).isVisible(), `page 1 (${tab.url()}) lacks the first page`);
  check((await tab.getByText(kSecondPage).count()) === 0, 'page 1 shows the second page too');
  await tab.screenshot({ path: t.shot('page-1'), fullPage: true });
  const images = [];
  tab.on('response', (r) => r.url() === t.state.image && images.push(r.status()));
  const first = tab.url();
  const second = tab.getByRole('link', { name: '2', exact: true });
  await Promise.all([tab.waitForURL((u) => u.href !== first), second.click()]);
  await tab.waitForLoadState();
  check(await tab.getByText(kSecondPage).isVisible(), `page 2 (${tab.url()}) lacks the second page`);
  const image = tab.locator(`img[src="${t.state.image}"]`);
  check((await image.count()) === 1, 'page 2 does not have the uploaded image');
  check(await image.evaluate((i) => i.complete && i.naturalWidth === 24), 'the uploaded image did not load');
  check(images.includes(200), `the image answered ${images}`);
  await tab.screenshot({ path: t.shot('page-2'), fullPage: true });
  await tab.close();
  await page.bringToFront();
}

// Ticks the article in the list and presses a bulk button; the result box
// follows with `message`.
async function bulk(t, button, message) {
  const { page } = t;
  await page.locator(`#select-${t.state.id}`).check();
  await Promise.all([page.waitForURL(/Done\.asp/), page.locator(button).click()]);
  await resultPage(page, message);
}

// Approved, the list shows it so.
async function approve(t) {
  await bulk(t, '#bulk-approve', 'The selected articles have been approved.');
  await resultOK(t);
  const state = await t.page.locator(`#state-${t.state.id}`).getAttribute('class');
  check(state === 'approved', `the approved article's state is ${state}`);
}

// Moved to Sports, the article leaves the list of News and joins that of Sports.
async function move(t) {
  const { page } = t;
  await page.locator('#NewCategory').selectOption({ label: 'Sports' });
  await bulk(t, '#bulk-move', 'The selected articles have been moved.');
  await resultOK(t);
  check((await page.locator(`#article-${t.state.id}`).count()) === 0, 'the article is still in News');
  await page.goto(listOf(t, kSports, 'Sports'));
  check((await page.locator(`#article-${t.state.id}`).count()) === 1, 'the article is not in Sports');
}

// Records, at every change of the progress box, the bar width, the article
// line, whether the box is hidden yet and whether the page is still arriving. Runs in the page before its own
// scripts, so the changes that the streamed script blocks make are all seen.
function watchProgressBox() {
  if (window.__progress) return;
  window.__progress = [];
  let last = '';
  new MutationObserver(() => {
    const bar = document.getElementById('img2');
    const line = document.getElementById('txt2');
    const box = document.getElementById('showpro');
    if (!bar || !line || !box) return;
    const seen = {
      width: Number(bar.getAttribute('width')),
      line: line.textContent,
      hidden: box.style.display === 'none',
      // Still arriving: the run has not ended yet.
      loading: document.readyState === 'loading',
    };
    const key = JSON.stringify(seen);
    if (key !== last) window.__progress.push(seen);
    last = key;
  }).observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
}

// The regeneration page, reached from the menu: Sports is regenerated, and
// its progress box, streamed into the frame, moves before the run ends.
async function regenerateCategory(t) {
  const { page } = t;
  await page.addInitScript(watchProgressBox);
  await Promise.all([page.waitForURL(/NewsRef\.asp/), page.locator('#nav-ref').click()]);
  check(!(await page.locator('#ref-done').isVisible()), 'the link home is shown before the run');
  await page.locator(`#ref-cat-${kSports}`).check();
  const done = page.waitForResponse((r) => r.url().endsWith('/admin/news/NewsSave.asp'));
  await page.locator('#ref-start').click();
  const response = await done;
  check(response.headers()['transfer-encoding'] === 'chunked', 'the regeneration was not streamed');
  await page.locator('#ref-done').waitFor();
  const frame = page.frame({ name: 'progress' });
  await frame.waitForFunction(() => document.getElementById('showpro')?.style.display === 'none');
  const seen = await frame.evaluate(() => window.__progress);
  const running = seen.filter((s) => !s.hidden && s.width < 400);
  const states = new Set(running.map((s) => JSON.stringify(s)));
  check(states.size >= 3, `the box took ${states.size} states before the end: ${JSON.stringify(seen)}`);
  check(running.every((s) => s.loading), `the box moved after the page had arrived: ${JSON.stringify(seen)}`);
  check(running.some((s) => s.line.includes(kTitle)), 'the run did not write the moved article');
  const widths = running.map((s) => s.width);
  check(widths.every((w, i) => i === 0 || w >= widths[i - 1]), `the bar went back: ${widths}`);
  check(seen.at(-1).hidden, 'the progress box is still shown at the end');
  const finished = page.frameLocator('#progress').getByText('The regeneration has finished.');
  check(await finished.isVisible(), 'the frame does not say the run finished');
}

// The article is deleted after the question; the list of Sports lacks it
// then, and its public page, written in Sports by the move, is gone.
async function deleteArticle(t) {
  const { page } = t;
  await page.goto(listOf(t, kSports, 'Sports'));
  const published = await page.locator(`#view-${t.state.id}`).evaluate((a) => a.href);
  const before = await page.request.get(published);
  check(before.status() === 200, `the moved article's page ${published} answers ${before.status()}`);
  const questions = [];
  page.once('dialog', (dialog) => {
    questions.push(dialog.message());
    dialog.accept();
  });
  await bulk(t, '#bulk-del', 'The selected articles have been deleted.');
  check(questions.length === 1, 'deleting asked nothing');
  await resultOK(t);
  check((await page.locator(`#article-${t.state.id}`).count()) === 0, 'the article is still listed');
  const after = await page.request.get(published);
  check(after.status() === 404, `the deleted article's page answers ${after.status()}`);
}

// The regeneration of every demo category and every kind of page; the
// progress box moves while the page is still arriving, then hides and the
// result box says the run has finished.
async function regenerationProgress(t) {
  const { page } = t;
  await page.addInitScript(watchProgressBox);
  const query = 'result=Ref&CategoryID=1&CategoryID=2&CategoryID=3&reType=12345';
  const response = await page.goto(t.url(`/admin/news/NewsSave.asp?${query}`));
  check(response.ok(), `the regeneration page answered ${response.status()}`);
  // Sent piece by piece, as the run goes, not as one page at its end.
  check(response.headers()['transfer-encoding'] === 'chunked', 'the regeneration page was not streamed');
  await page.waitForFunction(() => document.getElementById('showpro')?.style.display === 'none');
  const seen = await page.evaluate(() => window.__progress);
  const running = seen.filter((s) => !s.hidden && s.width < 400);
  const widths = [...new Set(running.map((s) => s.width))];
  const percentages = [...new Set(running.map((s) => s.line.match(/(\d+\.\d+)\s*$/)?.[1]).filter(Boolean))];
  check(widths.length >= 2, `the bar took ${widths.length} widths before the end: ${JSON.stringify(seen)}`);
  check(widths.every((w, i) => i === 0 || w > widths[i - 1]), `the bar went back: ${widths}`);
  check(percentages.length >= 2, `the percentage changed ${percentages.length} times before the end`);
  const end = seen.findIndex((s) => s.width === 400);
  check(end > seen.indexOf(running.at(-1)), 'the bar was full before the last article');
  check(seen.at(-1).hidden, 'the progress box is still shown at the end');
  await page.getByText('The regeneration has finished.').waitFor();
}


// ---- A site made from nothing: the bare instance, from the browser alone.
// Both instances serve 127.0.0.1, where cookies do not tell ports apart, so
// these steps come after those of the demo.

const kBare = process.env.ORVO_BARE_URL;
const bare = (p) => new URL(p, kBare).href;
const kEditor = { name: 'ed', password: `ed-password-${Date.now().toString(36)}` };
const kArticle = 'Tram line opens in the old town';
const kTopicTitle = 'City life';
const kKeptReview = 'Keep this review, please.';
const kBadReview = '<b>Spam</b> review to delete';
const kHeldReview = 'Held until approved.';

async function logInAs(t, name, password) {
  const { page } = t;
  await page.goto(bare('/admin/index.htm'));
  await page.getByLabel('User name').fill(name);
  await page.getByLabel('Password').fill(password);
  await Promise.all([
    page.waitForURL((url) => url.pathname === '/admin/base/menu.asp'),
    page.getByRole('button', { name: 'Log in' }).click(),
  ]);
}

async function logOut(t) {
  // The administration page's result pages have no menu: the console's home has.
  if (!t.page.url().startsWith(bare('/admin/base/'))) await t.page.goto(bare('/admin/base/menu.asp'));
  await Promise.all([t.page.waitForURL(/\/admin\/index\.htm/), t.page.locator('#logout').click()]);
}

// The bare instance has no category yet; its home says so.
async function bareHome(t) {
  await logInAs(t, 'admin', t.password);
  check(await t.page.locator('#no-categories').isVisible(), 'the bare home shows categories');
}

const kNewsTemplet =
  '<html><head><title>[qx:title]</title></head><body><h1>[qx:title]</h1>[qx:content]</body></html>';
const kIndexTemplet =
  '<html><body><h1>City</h1><ul>[qx:loop qx:newscount=10]<li>[qx:title]</li>[/qx:loop]</ul></body></html>';

// A category with its three templates; the index template previewed in a
// new tab before anything is stored.
async function bareCategory(t) {
  const { page } = t;
  await Promise.all([page.waitForURL(/CategoryManage\.asp/), page.locator('#nav-categories').click()]);
  await page.getByLabel('Name', { exact: true }).fill('City');
  await page.getByLabel('Folder', { exact: true }).fill('city');
  await page.getByLabel('Articles per list page').fill('10');
  await page.getByLabel('Article page template').fill(kNewsTemplet);
  await page.getByLabel('Index page template').fill(kIndexTemplet);
  await page.getByLabel('Sub-page template').fill(kIndexTemplet.replace('<h1>City</h1>', '<h1>City, page [qx:page]</h1>'));
  const [tab] = await Promise.all([page.context().waitForEvent('page'), page.locator('#CategoryIndexTemplet-preview').click()]);
  await tab.waitForLoadState();
  check(await tab.locator('#preview-banner').isVisible(), 'the template preview has no banner');
  const errors = await tab.locator('#preview-errors').allTextContents();
  check(errors.length === 0, `the template preview reports: ${errors}`);
  check(await tab.getByRole('heading', { name: 'City' }).isVisible(), 'the preview does not show the template');
  await tab.screenshot({ path: t.shot('preview-tab'), fullPage: true });
  await tab.close();
  await page.bringToFront();
  check((await page.locator('#cat-1').count()) === 0, 'the preview stored the category');
  await Promise.all([page.waitForURL(/Done=saved/), page.locator('#cat-save').click()]);
  check(await page.locator('#cat-1').isVisible(), 'the new category is not in the tree');
}

// A user who may add articles and do nothing else.
async function bareUser(t) {
  const { page } = t;
  await Promise.all([page.waitForURL(/UserManage\.asp/), page.locator('#nav-users').click()]);
  await page.locator('#UserName').fill(kEditor.name);
  await page.locator('#NewPassword').fill(kEditor.password);
  await page.getByLabel('Add articles', { exact: true }).check();
  await Promise.all([page.waitForLoadState(), page.locator('#save-user').click()]);
  await page.locator('#notice').waitFor();
  const row = page.locator('#user-list tr', { hasText: kEditor.name });
  check((await row.count()) === 1, 'the new user is not listed');
  const keys = await row.locator('td').nth(2).textContent();
  check(keys === 'news|add', `the new user holds ${keys}`);
}

// A setting changed: five reviews a review page.
async function bareSetting(t) {
  const { page } = t;
  await Promise.all([page.waitForURL(/Config\.asp/), page.locator('#nav-settings').click()]);
  await page.getByLabel('Reviews per review page').fill('5');
  await Promise.all([page.waitForLoadState(), page.locator('#settings-save').click()]);
  await page.locator('#notice').waitFor();
  check((await page.getByLabel('Reviews per review page').inputValue()) === '5', 'the setting did not keep 5');
}

// A topic category and a topic: a file name with a folder in it is refused
// at its field with the form as typed; then the topic is added by the
// administration page, whose OK leads back here.
async function bareTopic(t) {
  const { page } = t;
  await Promise.all([page.waitForURL(/SpecialtyManage\.asp/), page.locator('#nav-topics').click()]);
  await page.locator('#SpecialtyPath').fill('topics');
  await page.locator('#CategoryFileExt').fill('htm');
  await Promise.all([page.waitForURL(/Done=saved/), page.locator('#topic-cat-save').click()]);
  await page.locator('#Title').fill(kTopicTitle);
  await page.locator('#FileName').fill('../city-life');
  await page.locator('#ReviewTemplet').fill(
    `<html><body><h1>${kTopicTitle}</h1><ul>[qx:loop qx:newstype=ztnews qx:newscount=10]<li>[qx:title]</li>[/qx:loop]</ul></body></html>`,
  );
  await Promise.all([page.waitForLoadState(), page.locator('#topic-save').click()]);
  check(await page.locator('#FileName-problem').isVisible(), 'the bad file name was not refused at its field');
  check((await page.locator('#Title').inputValue()) === kTopicTitle, 'the refused form lost the title');
  await page.screenshot({ path: t.shot('refused'), fullPage: true });
  await page.locator('#FileName').fill('city-life');
  await Promise.all([page.waitForURL(/NewsSave\.asp/), page.locator('#topic-save').click()]);
  await resultBox(page, 'The special topic has been added.');
  await Promise.all([page.waitForURL(/SpecialtyManage\.asp\?SpecialtyID=1/), page.getByRole('button', { name: 'OK' }).click()]);
  const row = page.locator('#topic-list tbody tr', { hasText: kTopicTitle });
  check((await row.count()) === 1, 'the topic is not listed');
  t.state.topic = await row.getAttribute('data-topic-id');
  const published = await page.locator(`#view-topic-${t.state.topic}`).evaluate((a) => a.href);
  const answer = await page.request.get(published);
  check(answer.status() === 200 && (await answer.text()).includes(kTopicTitle), `the topic page ${published} answers ${answer.status()}`);
}

// The topic's page written anew, the engine's progress page showing it.
async function bareTopicRewrite(t) {
  const { page } = t;
  await page.locator(`#select-topic-${t.state.topic}`).check();
  await Promise.all([page.waitForURL(/NewsSave\.asp/), page.locator('#topics-rewrite').click()]);
  await resultBox(page, 'All special-topic pages have been written anew.');
}

// The user with "news|add" alone writes an article in City.
async function bareEditorArticle(t) {
  const { page } = t;
  await logOut(t);
  await logInAs(t, kEditor.name, kEditor.password);
  await Promise.all([page.waitForURL(/NewsAdd\.asp/), page.locator('#add-1').click()]);
  await page.getByLabel('Title', { exact: true }).fill(kArticle);
  await fillBody(page, '<p>The first tram runs on Saturday.</p>');
  await Promise.all([page.waitForURL(/Done\.asp/), page.locator('#save').click()]);
  await resultPage(page, 'The article has been added.');
  await resultOK(t);
  const row = page.locator('#article-list tbody tr', { hasText: kArticle });
  check((await row.count()) === 1, 'his article is not in the list of City');
  t.state.bareId = await row.getAttribute('data-news-id');
}

// The database's clock in milliseconds, as the publish queue keeps time.
function dbNow() {
  return /^postgres(ql)?:\/\//.test(process.env.ORVO_BARE_DB)
    ? 'CAST(extract(epoch FROM clock_timestamp()) * 1000 AS BIGINT)'
    : "CAST((julianday('now') - 2440587.5) * 86400000.0 AS INTEGER)";
}

// A change whose article page a server held when it stopped: his list says
// "publishing…" as it loads, and "live" without a reload once this server's
// publisher has taken the page over and written it.
async function barePublishState(t) {
  const { page } = t;
  const id = Number(t.state.bareId);
  const now = dbNow();
  sql(`INSERT INTO PublishQueue (PageKey, PageRank, Enqueued, Changed, Version, Owner, TakenVersion,
         LeaseUntil, Attempts, LastError)
       VALUES ('article:${id}', 0, ${now} - 1000, ${now} - 1000, 1, 'stopped', 1, ${now} + 3000, 0, '')
       ON CONFLICT (PageKey) DO UPDATE SET Owner = 'stopped', TakenVersion = PublishQueue.Version,
         Enqueued = excluded.Enqueued, LeaseUntil = excluded.LeaseUntil`);
  sql(`INSERT INTO PublishMarks (NewsID, Changed) VALUES (${id}, ${now})
       ON CONFLICT (NewsID) DO UPDATE SET Changed = excluded.Changed`);
  await page.reload();
  const state = page.locator(`#publish-${id}`);
  const loaded = await state.textContent();
  check(/^publishing… \(\d+ pages\)$/.test(loaded), `as the list loads the state reads ${loaded}`);
  await page.evaluate(() => { window.__sameLoad = true; });
  await page.waitForFunction((n) => document.getElementById(`publish-${n}`)?.textContent === 'live', id, { timeout: 20000 });
  check(await page.evaluate(() => window.__sameLoad === true), 'the list was loaded again');
  const address = await page.locator(`#address-${id}`).textContent();
  const answer = await page.request.get(address);
  check(answer.status() === 200 && (await answer.text()).includes(kArticle), `the article's page ${address} answers ${answer.status()}`);
}

// A script that makes a new administrator with the session of whoever runs it.
const kIntruder = 'intruder';
const kAttack =
  "fetch('/admin/base/UserManage.asp').then((r) => r.text()).then((h) => {" +
  "const f = new DOMParser().parseFromString(h, 'text/html').querySelector('#user-form');" +
  'const b = new URLSearchParams(new FormData(f));' +
  `b.set('UserName', '${kIntruder}'); b.set('NewPassword', 'intruder-password-1'); b.set('Purview', 'Admin');` +
  "return fetch('/admin/base/UserManage.asp', { method: 'POST', body: b }); })";

// He puts that script into an article, as an element and as an image's
// handler: his key does not let him store either, so the page has neither.
async function bareEditorScript(t) {
  const { page } = t;
  await page.goto(bare('/admin/base/menu.asp'));
  await Promise.all([page.waitForURL(/NewsAdd\.asp/), page.locator('#add-1').click()]);
  await page.getByLabel('Title', { exact: true }).fill('Library hours');
  await fillBody(page, `<p>Open late on Thursdays.</p><script>${kAttack}</script>` +
    `<img src="no-such.png" onerror="${kAttack}">`);
  await Promise.all([page.waitForURL(/Done\.asp/), page.locator('#save').click()]);
  await resultPage(page, 'The article has been added.');
  t.state.scriptPage = await page.locator('[id^=done-address-]').first().getAttribute('href');
  const text = await (await page.request.get(t.state.scriptPage)).text();
  check(text.includes('Open late on Thursdays.'), `the page ${t.state.scriptPage} lacks the article`);
  check(!text.includes('<script>fetch') && !text.includes('onerror'), `the page keeps the script: ${text}`);
  await resultOK(t);
}

// What his key does not allow is refused: deleting his article, the users page.
async function bareEditorRefusals(t) {
  const { page } = t;
  await page.locator(`#select-${t.state.bareId}`).check();
  page.once('dialog', (dialog) => dialog.accept());
  await Promise.all([page.waitForURL(/NewsSave\.asp/), page.locator('#bulk-del').click()]);
  const box = await page.locator('body').innerText();
  check(box.includes('You do not have the permission for this action.'), `deleting was not refused: ${box}`);
  await page.screenshot({ path: t.shot('delete-refused'), fullPage: true });
  const users = await page.goto(bare('/admin/base/UserManage.asp'));
  check(users.status() === 403, `the users page answered him ${users.status()}`);
  check(await page.getByText('Only administrators').isVisible(), 'the users page does not say why');
}

function sql(statement) {
  const db = process.env.ORVO_BARE_DB;
  if (/^postgres(ql)?:\/\//.test(db)) execFileSync('psql', [db, '-v', 'ON_ERROR_STOP=1', '-qc', statement]);
  else execFileSync('sqlite3', [db, statement]);
}

// Two readers' reviews (stored as the public review script stores them);
// the administrator deletes one, and the review page shows the other alone.
async function bareReviewDeleted(t) {
  const { page } = t;
  await logOut(t);
  await logInAs(t, 'admin', t.password);
  const id = Number(t.state.bareId);
  sql(`INSERT INTO Review (NewsID, PageNo, ReviewName, IP, InputDate, ReviewContent) VALUES
       ('${id}', 1, 'Ann', '127.0.0.1', '2024-05-01 10:00:00', '${kKeptReview}'),
       ('${id}', 1, 'Spammer', '127.0.0.1', '2024-05-01 11:00:00', '${kBadReview}')`);
  await Promise.all([page.waitForURL(/ReviewManage\.asp/), page.locator('#nav-reviews').click()]);
  const bad = page.locator('#review-list tbody tr', { hasText: 'Spammer' });
  check((await bad.locator('.review-text').textContent()) === kBadReview, 'the review text is not shown as typed');
  const reviewId = await bad.getAttribute('data-review-id');
  const reviewPage = await page.locator(`#review-page-${reviewId}`).evaluate((a) => a.href);
  page.once('dialog', (dialog) => dialog.accept());
  await Promise.all([page.waitForLoadState(), page.locator(`#delete-review-${reviewId}`).click()]);
  await page.locator('#notice').waitFor();
  check((await page.locator('#notice').textContent()).startsWith('Reviews deleted: 1.'), 'no notice of the delete');
  check((await page.locator(`#review-${reviewId}`).count()) === 0, 'the deleted review is still listed');
  const answer = await page.request.get(reviewPage);
  const text = await answer.text();
  check(answer.status() === 200 && text.includes(kKeptReview), `the review page ${reviewPage} lacks the kept review`);
  check(!text.includes('Spam'), 'the review page still shows the deleted review');
}

// A review held for approval: marked on the reviews page, found with the
// filter, approved by its row's button, and then on the review page.
async function bareReviewApproved(t) {
  const { page } = t;
  const id = Number(t.state.bareId);
  sql(`INSERT INTO Review (NewsID, PageNo, ReviewName, IP, InputDate, ReviewContent, Auditing) VALUES
       ('${id}', 0, 'Bea', '127.0.0.1', '2024-05-01 12:00:00', '${kHeldReview}', 0)`);
  await page.goto(bare('/admin/news/ReviewManage.asp'));
  await Promise.all([page.waitForURL(/Show=waiting/), page.locator('#show-waiting').click()]);
  const rows = page.locator('#review-list tbody tr');
  check((await rows.count()) === 1, 'the filter lists more than the waiting review');
  check((await rows.first().locator('.review-text').textContent()) === kHeldReview, 'the waiting review is not listed');
  const reviewId = await rows.first().getAttribute('data-review-id');
  check(await page.locator(`#waiting-${reviewId}`).isVisible(), 'the waiting review is not marked');
  await Promise.all([page.waitForLoadState(), page.locator(`#approve-review-${reviewId}`).click()]);
  await page.locator('#notice').waitFor();
  check((await page.locator('#notice').textContent()).startsWith('Reviews approved: 1.'), 'no notice of the approval');
  check((await page.locator('#no-reviews').count()) === 1, 'the approved review still waits');
  await Promise.all([page.waitForURL((url) => !url.search.includes('Show=')), page.locator('#show-all').click()]);
  const reviewPage = await page.locator(`#review-page-${reviewId}`).evaluate((a) => a.href);
  const text = await (await page.request.get(reviewPage)).text();
  check(text.includes(kHeldReview), `the review page ${reviewPage} lacks the approved review`);
}

// A title of one long word, and a review of one, wrap in every list: no
// page of the console grows wider than the window.
async function bareLongWords(t) {
  const { page } = t;
  await page.goto(bare('/admin/base/menu.asp'));
  await Promise.all([page.waitForURL(/NewsAdd\.asp/), page.locator('#add-1').click()]);
  await page.getByLabel('Title', { exact: true }).fill('W'.repeat(255));
  await fillBody(page, '<p>A long word.</p>');
  await Promise.all([page.waitForURL(/Done\.asp/), page.locator('#save').click()]);
  await resultPage(page, 'The article has been added.');
  sql(`UPDATE Review SET ReviewContent = '${'R'.repeat(2000)}' WHERE NewsID = '${Number(t.state.bareId)}'`);
  for (const path of ['/admin/base/menu.asp', '/admin/news/NewsManage.asp', '/admin/news/ReviewManage.asp']) {
    await page.goto(bare(path));
    const [wide, window] = await page.evaluate(() => [document.documentElement.scrollWidth, window.innerWidth]);
    check(wide <= window, `${path} is ${wide} px wide in a window of ${window} px`);
  }
  await page.goto(bare('/admin/news/NewsManage.asp'));
  await page.screenshot({ path: t.shot('long-title'), fullPage: true });
}

// The administrator opens that page in his logged-in browser; no user is made.
async function bareScriptPageOpened(t) {
  const { page } = t;
  const posted = page
    .waitForResponse((r) => r.request().method() === 'POST', { timeout: 10000 })
    .catch(() => null);
  await page.goto(t.state.scriptPage);
  check(await page.getByText('Open late on Thursdays.').isVisible(), 'the article page does not show the article');
  const active = await page.locator('script, [onerror]').count();
  // What the page would run has its time to run before the users are read.
  if (active > 0) await posted;
  await page.goto(bare('/admin/base/UserManage.asp'));
  const row = page.locator('#user-list tr', { hasText: kIntruder });
  check((await row.count()) === 0, 'opening the article page made a new user');
  check(active === 0, 'the article page holds a script or an event handler');
}

const steps = [
  loginForm,
  logIn,
  home,
  editor,
  uploadImage,
  preview,
  publish,
  findInList,
  publicPage,
  approve,
  move,
  regenerateCategory,
  deleteArticle,
  regenerationProgress,
  bareHome,
  bareCategory,
  bareUser,
  bareSetting,
  bareTopic,
  bareTopicRewrite,
  bareEditorArticle,
  barePublishState,
  bareEditorScript,
  bareEditorRefusals,
  bareReviewDeleted,
  bareReviewApproved,
  bareLongWords,
  bareScriptPageOpened,
];

const [base, shots] = process.argv.slice(2);
process.exitCode = await runSteps(steps, { base, shots, password: process.env.ORVO_PASSWORD });
